// Script variables: named 32-bit integers kept in key order. The live store is what
// the commands read and write; the snapshot store holds the live store as it was when
// the current page began, which is what a saved game keeps.
//
// Layout: a record is 16 bytes of the variable heap (type, key, name, value). Names
// (and the texts of type-1 records) are entries of one process-wide table of strings,
// each held once and counted by the records that use it, so a record holds a 4-byte
// index and a page's snapshot copies no text. The stores' trees take their nodes
// from a block heap of their own.
//
// Names that share a first letter share a key, so a lookup by key alone would walk
// every variable of that letter; each store therefore also keeps an index from the
// name (ignoring case) to its first integer record, and Find takes constant time.
#pragma once

#include "act/FixedHeap.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace velmor::TextScript {

// A name or text of the table of strings: an index that reads as the text. Only the
// stores make and count them; a copy outside a store lasts while the record does.
struct VariableString {
    uint32_t id;

    operator std::u16string_view() const; // NOLINT: reads as its text
    friend bool operator==(VariableString a, std::u16string_view b) {
        return std::u16string_view(a) == b;
    }
};

struct VariableRecord {
    static constexpr int32_t kInteger = 0;
    static constexpr int32_t kText = 1;
    int32_t type;
    uint32_t key;
    VariableString name;
    union {
        int32_t value;       // type 0
        VariableString text; // type 1, a text value owned by the record
    };
};
static_assert(sizeof(VariableRecord) <= kVariableBlockSize &&
              alignof(VariableRecord) <= kVariableAlignment);

// The key of a name: its upper-case UTF-16LE bytes up to the first 0 byte, folded
// with a one-bit rotation. ASCII names therefore share the key of their first letter.
uint32_t VariableKey(std::u16string_view name);

class VariableStore {
    using Tree = std::multimap<uint32_t, VariableRecord*, std::less<uint32_t>,
                               FixedHeapAllocator<std::pair<const uint32_t, VariableRecord*>>>;
    // Names compared as Find compares them: ASCII letters without regard to case.
    struct NameHash {
        size_t operator()(std::u16string_view name) const;
    };
    struct NameEqual {
        bool operator()(std::u16string_view a, std::u16string_view b) const;
    };
    // A name's view lies in the table of strings, where the record's count keeps it.
    using Index = std::unordered_map<std::u16string_view, VariableRecord*, NameHash, NameEqual>;

public:
    // Iterates the records in store order as (key, record) pairs.
    template <typename Record, typename It> class Iterator {
    public:
        explicit Iterator(It it) : m_it(it) {}
        std::pair<const uint32_t, Record&> operator*() const {
            return {m_it->first, *m_it->second};
        }
        Iterator& operator++() {
            ++m_it;
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_it == other.m_it; }

    private:
        It m_it;
    };
    using iterator = Iterator<VariableRecord, Tree::iterator>;
    using const_iterator = Iterator<const VariableRecord, Tree::const_iterator>;

    VariableStore();
    ~VariableStore();
    VariableStore(const VariableStore&) = delete;
    VariableStore& operator=(const VariableStore&) = delete;

    // The first integer record with this name (ignoring case), or none.
    VariableRecord* Find(std::u16string_view name);
    // Sets the named variable, making it when there is none.
    VariableRecord& Set(std::u16string_view name, int32_t value);
    // Adds a copy of a record (of this or another store) after the records of the
    // same key; a text value is copied with it.
    void Insert(const VariableRecord& record);
    // Adds a type-1 record. Nothing in the game makes one; a store keeps and copies
    // them all the same.
    VariableRecord& InsertText(std::u16string_view name, std::u16string_view text);
    void Clear();
    size_t Size() const { return m_map.size(); }

    iterator begin() { return iterator(m_map.begin()); }
    iterator end() { return iterator(m_map.end()); }
    const_iterator begin() const { return const_iterator(m_map.begin()); }
    const_iterator end() const { return const_iterator(m_map.end()); }

    // The heap of the stores' tree nodes; none before the first record was stored.
    static FixedHeap* TreeHeap();

private:
    VariableRecord& Add(const VariableRecord& record);

    Tree m_map;
    Index m_index; // every integer name, to the first of its records in store order
};

VariableStore& LiveVariables();
VariableStore& SnapshotStore();

VariableRecord* FindVariable(VariableStore& store, std::u16string_view name);
VariableRecord& SetVariable(VariableStore& store, std::u16string_view name, int32_t value);
// Makes an integer variable of value 0 in the live store, unless the name starts with a
// digit or the variable exists.
void RegisterVariable(std::u16string_view name);
// A decimal literal (wrapping modulo 2^32) or the live variable's value, else `def`.
int32_t EvaluateOperand(std::u16string_view text, int32_t def);
void ClearVariables(VariableStore& store);
// Copies the live store into the snapshot store.
void SnapshotVariables();

} // namespace velmor::TextScript
