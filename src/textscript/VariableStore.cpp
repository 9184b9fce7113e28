#include "textscript/VariableStore.h"

#include "lib/Text.h"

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

VariableRecord* VariableStore::Find(std::u16string_view name) {
    auto [from, to] = map_.equal_range(VariableKey(name));
    for (auto it = from; it != to; ++it) {
        VariableRecord& r = it->second;
        if (r.type == VariableRecord::kInteger && EqualsIgnoreAsciiCase(r.name, name)) {
            return &r;
        }
    }
    return nullptr;
}

VariableRecord& VariableStore::Set(std::u16string_view name, int32_t value) {
    if (VariableRecord* r = Find(name)) {
        r->value = value;
        return *r;
    }
    VariableRecord r;
    r.key = VariableKey(name);
    r.name = name;
    r.value = value;
    // A multimap puts a new record after those of equal key: insertion order is kept.
    return map_.emplace(r.key, std::move(r))->second;
}

void VariableStore::Insert(const VariableRecord& record) {
    map_.emplace(record.key, record);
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
    for (const auto& [key, record] : LiveVariables()) {
        snapshot.Insert(record);
    }
}

} // namespace velmor::TextScript
