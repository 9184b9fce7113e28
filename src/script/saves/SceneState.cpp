/*
 * Converts scene field names between UTF-16 and the stored Shift-JIS bytes.
 */
#include "script/saves/SceneState.h"

#include "lib/Text.h"

namespace velmor {

void SceneState::Field::SetName(std::u16string_view text) {
    name.clear();
    for (size_t i = 0; i < text.size();) {
        size_t start = i;
        NextCodePoint(text, i);
        std::string bytes = Utf16ToCp932(text.substr(start, i - start)).value_or("?");
        // Stops at the first character that would pass kNameBytes, so a two-byte one is never
        // split.
        if (name.size() + bytes.size() > kNameBytes) {
            break;
        }
        name += bytes;
    }
}

std::u16string SceneState::Field::Name() const {
    return Cp932ToUtf16Lenient(name);
}

} // namespace velmor
