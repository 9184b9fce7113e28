// Script variables: named 32-bit integers kept in key order. The live store is what
// the commands read and write; the snapshot store holds the live store as it was when
// the current page began, which is what a saved game keeps.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace velmor::TextScript {

struct VariableRecord {
    static constexpr int32_t kInteger = 0;
    static constexpr int32_t kText = 1;
    int32_t type = kInteger;
    uint32_t key = 0;
    std::u16string name;
    int32_t value = 0;
    std::u16string text; // type 1 only
};

// The key of a name: its upper-case UTF-16LE bytes up to the first 0 byte, folded
// with a one-bit rotation. ASCII names therefore share the key of their first letter.
uint32_t VariableKey(std::u16string_view name);

class VariableStore {
public:
    using Map = std::multimap<uint32_t, VariableRecord>;

    // The first integer record with this name (ignoring case), or none.
    VariableRecord* Find(std::u16string_view name);
    // Sets the named variable, making it when there is none.
    VariableRecord& Set(std::u16string_view name, int32_t value);
    // Adds a record as it is, after the records of the same key.
    void Insert(const VariableRecord& record);
    void Clear() { map_.clear(); }
    size_t Size() const { return map_.size(); }

    Map::iterator begin() { return map_.begin(); }
    Map::iterator end() { return map_.end(); }
    Map::const_iterator begin() const { return map_.begin(); }
    Map::const_iterator end() const { return map_.end(); }

private:
    Map map_;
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
