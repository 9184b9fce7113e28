/*
 * Keeps each name once by a linear search that ignores the case of ASCII letters. Add keeps the
 * spelling of the first name it was given.
 */
#include "script/core/NameList.h"

#include "lib/Text.h"

namespace velmor {

bool NameList::Contains(std::u16string_view name) const {
    for (const std::u16string& n : m_names) {
        if (EqualsIgnoreAsciiCase(n, name)) {
            return true;
        }
    }
    return false;
}

bool NameList::Add(std::u16string_view name) {
    if (Contains(name)) {
        return false;
    }
    m_names.emplace_back(name);
    return true;
}

} // namespace velmor
