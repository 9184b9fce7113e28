/*
 * Turns GRP names and CHR/CHL composite codes into picture names by string slicing alone. A GRP
 * name yields a base picture followed by one layer per position that is not "0". A character code
 * yields up to three pictures, one for each two-digit field that is not "00".
 */
#include "script/core/PictureNames.h"

namespace velmor {

namespace {

constexpr size_t kGroupChars = 3;
constexpr size_t kCodeChars = 7;

} // namespace

std::vector<std::u16string> GrpPictureNames(std::u16string_view name) {
    // Only a three-character group plus four or six positions (7 or 9 characters) names pictures.
    if (name.size() != kGroupChars + 4 && name.size() != kGroupChars + 6) {
        return {};
    }
    const std::u16string_view group = name.substr(0, kGroupChars);
    const size_t positions = name.size() - kGroupChars;
    // Example: "ABC1020" gives the base "ABC0000", then the layers "ABC1000" and "ABC0020".
    std::u16string base = std::u16string(group) + std::u16string(positions, u'0');
    std::vector<std::u16string> names{base};
    for (size_t k = 0; k < positions; ++k) {
        const char16_t c = name[kGroupChars + k];
        if (c != u'0') {
            std::u16string layer = base;
            layer[kGroupChars + k] = c;
            names.push_back(std::move(layer));
        }
    }
    return names;
}

std::optional<CharacterPictures> CharacterPictureNames(std::u16string_view code) {
    if (code.size() < kCodeChars) {
        return std::nullopt;
    }
    CharacterPictures pictures;
    pictures.letter = code[0];
    const std::u16string letter(1, code[0]);
    // Example: "A010203" gives the background "H010000", the body "A000200" and the face
    // "A000003". Characters after the seventh are ignored.
    const std::u16string_view background = code.substr(1, 2);
    const std::u16string_view body = code.substr(3, 2);
    const std::u16string_view face = code.substr(5, 2);
    if (background != u"00") {
        pictures.background = u"H" + std::u16string(background) + u"0000";
    }
    if (body != u"00") {
        pictures.body = letter + u"00" + std::u16string(body) + u"00";
    }
    if (face != u"00") {
        pictures.face = letter + u"0000" + std::u16string(face);
    }
    return pictures;
}

} // namespace velmor
