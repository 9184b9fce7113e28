#include "script/core/GameRecords.h"

namespace velmor {

void GameRecords::SetName(size_t which, std::u16string_view name) {
    if (which >= names.size()) {
        return;
    }
    size_t length = name.size() < kNameChars ? name.size() : kNameChars;
    // A surrogate pair is kept whole or not at all.
    if (length > 0 && length < name.size() && name[length - 1] >= 0xD800 &&
        name[length - 1] <= 0xDBFF) {
        --length;
    }
    names[which] = name.substr(0, length);
}

} // namespace velmor
