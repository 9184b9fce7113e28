// A list of names kept once each under case-insensitive comparison (ASCII letters): the
// album's picture groups and the unlocked scenes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class NameList {
public:
    bool Contains(std::u16string_view name) const;
    // Appends `name` unless the list holds it already; true when it was appended.
    bool Add(std::u16string_view name);
    void Clear() { m_names.clear(); }
    const std::vector<std::u16string>& Names() const { return m_names; }

private:
    std::vector<std::u16string> m_names;
};

} // namespace velmor
