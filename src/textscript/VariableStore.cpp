#include "textscript/VariableStore.h"

#include "lib/Text.h"

#include <deque>
#include <new>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace velmor::TextScript {

uint32_t VariableKey(std::u16string_view name) {
    uint32_t h = 0;
    for (char16_t ch : name) {
        char16_t upper = AsciiUpper(ch);
        for (uint32_t b :
             {static_cast<uint32_t>(upper & 0xFF), static_cast<uint32_t>(upper >> 8)}) {
            if (b == 0) {
                return h;
            }
            h = ((h << 1) | (h >> 31)) + b * 0x12345678u;
        }
    }
    return h;
}

namespace {

// The names and texts of all stores, each held once with a count of the records that
// use it; an entry whose count falls to 0 is cleared for reuse, so the table holds no
// more than the stores do.
class StringTable {
public:
    uint32_t Acquire(std::u16string_view text) {
        if (auto it = m_index.find(text); it != m_index.end()) {
            ++m_entries[it->second].refs;
            return it->second;
        }
        uint32_t id;
        if (!m_free.empty()) {
            id = m_free.back();
            m_entries[id].text.assign(text);
            m_free.pop_back();
        } else {
            if (m_entries.size() >= UINT32_MAX) {
                throw std::length_error("too many variable names");
            }
            m_entries.push_back(Entry{std::u16string(text), 0});
            id = static_cast<uint32_t>(m_entries.size() - 1);
        }
        try {
            m_index.emplace(m_entries[id].text, id);
        } catch (...) {
            Reuse(id);
            throw;
        }
        m_entries[id].refs = 1;
        return id;
    }
    void AddRef(uint32_t id) { ++m_entries.at(id).refs; }
    void Release(uint32_t id) {
        Entry& e = m_entries.at(id);
        if (--e.refs == 0) {
            m_index.erase(e.text);
            Reuse(id);
        }
    }
    std::u16string_view View(uint32_t id) const {
        return id < m_entries.size() ? std::u16string_view(m_entries[id].text)
                                     : std::u16string_view();
    }

private:
    struct Entry {
        std::u16string text;
        uint32_t refs;
    };
    void Reuse(uint32_t id) {
        m_entries[id].text.clear();
        m_entries[id].text.shrink_to_fit();
        m_free.push_back(id);
    }

    std::deque<Entry> m_entries; // stays in place as it grows: m_index views its texts
    std::vector<uint32_t> m_free;
    std::unordered_map<std::u16string_view, uint32_t> m_index;
};

StringTable& Strings() {
    static StringTable table;
    return table;
}

SizedOnFirstUse& TreeNodes() {
    static SizedOnFirstUse heap(4096);
    return heap;
}

void ReleaseStrings(const VariableRecord& r) {
    if (r.type == VariableRecord::kText) {
        Strings().Release(r.text.id);
    }
    Strings().Release(r.name.id);
}

} // namespace

VariableString::operator std::u16string_view() const {
    return Strings().View(id);
}

// The table of strings and the tree's heap are made first, so that they outlast the
// stores, which give their strings and nodes back when they go.
VariableStore::VariableStore() : m_map((Strings(), Tree::allocator_type(TreeNodes()))) {}

VariableStore::~VariableStore() {
    Clear();
}

FixedHeap* VariableStore::TreeHeap() {
    return TreeNodes().Heap();
}

size_t VariableStore::NameHash::operator()(std::u16string_view name) const {
    // FNV-1a over the upper-case characters.
    uint64_t h = 0xCBF29CE484222325ull;
    for (char16_t ch : name) {
        h = (h ^ AsciiUpper(ch)) * 0x100000001B3ull;
    }
    return static_cast<size_t>(h);
}

bool VariableStore::NameEqual::operator()(std::u16string_view a, std::u16string_view b) const {
    return EqualsIgnoreAsciiCase(a, b);
}

VariableRecord* VariableStore::Find(std::u16string_view name) {
    auto it = m_index.find(name);
    return it == m_index.end() ? nullptr : it->second;
}

VariableRecord& VariableStore::Set(std::u16string_view name, int32_t value) {
    if (VariableRecord* r = Find(name)) {
        r->value = value;
        return *r;
    }
    VariableRecord r{VariableRecord::kInteger, VariableKey(name), {Strings().Acquire(name)}, {}};
    r.value = value;
    return Add(r);
}

void VariableStore::Insert(const VariableRecord& record) {
    Strings().AddRef(record.name.id);
    if (record.type == VariableRecord::kText) {
        Strings().AddRef(record.text.id);
    }
    Add(record);
}

VariableRecord& VariableStore::InsertText(std::u16string_view name, std::u16string_view text) {
    VariableRecord r{VariableRecord::kText, VariableKey(name), {Strings().Acquire(name)}, {}};
    try {
        r.text = VariableString{Strings().Acquire(text)};
    } catch (...) {
        Strings().Release(r.name.id);
        throw;
    }
    return Add(r);
}

// Stores a record whose strings are already counted for it.
VariableRecord& VariableStore::Add(const VariableRecord& record) {
    void* block = Allocate(VariableHeap(), sizeof(VariableRecord));
    if (!block) {
        ReleaseStrings(record);
        throw std::bad_alloc();
    }
    auto* r = new (block) VariableRecord(record);
    try {
        // A multimap puts a new record after those of equal key: insertion order is kept.
        // Equal names have equal keys, so an earlier record of the name comes first in
        // store order and stays the one the index (and Find) gives.
        Tree::iterator at = m_map.emplace(r->key, r);
        try {
            if (r->type == VariableRecord::kInteger) {
                m_index.emplace(std::u16string_view(r->name), r);
            }
        } catch (...) {
            m_map.erase(at);
            throw;
        }
    } catch (...) {
        ReleaseStrings(*r);
        Free(VariableHeap(), r);
        throw;
    }
    return *r;
}

void VariableStore::Clear() {
    m_index.clear(); // first: its names go with the records
    for (auto& [key, r] : m_map) {
        ReleaseStrings(*r);
        Free(VariableHeap(), r);
    }
    m_map.clear();
}

VariableStore& LiveVariables() {
    static VariableStore store;
    return store;
}

VariableStore& SnapshotStore() {
    static VariableStore store;
    return store;
}

VariableRecord* FindVariable(VariableStore& store, std::u16string_view name) {
    return store.Find(name);
}

VariableRecord& SetVariable(VariableStore& store, std::u16string_view name, int32_t value) {
    return store.Set(name, value);
}

void RegisterVariable(std::u16string_view name) {
    if (name.empty() || (name[0] >= u'0' && name[0] <= u'9')) {
        return;
    }
    if (!LiveVariables().Find(name)) {
        LiveVariables().Set(name, 0);
    }
}

int32_t EvaluateOperand(std::u16string_view text, int32_t def) {
    if (!text.empty() && text[0] >= u'0' && text[0] <= u'9') {
        uint32_t value = 0;
        for (char16_t ch : text) {
            value = value * 10u + static_cast<uint32_t>(ch - u'0');
        }
        return static_cast<int32_t>(value);
    }
    VariableRecord* r = LiveVariables().Find(text);
    return r ? r->value : def;
}

void ClearVariables(VariableStore& store) {
    store.Clear();
}

void SnapshotVariables() {
    VariableStore& snapshot = SnapshotStore();
    snapshot.Clear();
    for (const auto& [key, record] : std::as_const(LiveVariables())) {
        snapshot.Insert(record);
    }
}

} // namespace velmor::TextScript
