// How the picture commands turn their names into the pictures they draw.
//
// GRP: a name of seven characters is a group code G (three characters) and four digit
// positions, nine characters G and six positions. The base picture is G followed by
// zeros; each position that is not "0" adds a difference picture: G followed by zeros
// with that position's character in its place. Other lengths draw nothing.
//
// CHR and CHL: a composite code of seven characters L BB EE FF: the character's letter,
// the background number, the body number and the face number. A background other than
// "00" is "H" BB "0000", a body L "00" EE "00", a face L "0000" FF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

// The pictures of `name`, base picture first; none unless it has 7 or 9 characters.
std::vector<std::u16string> GrpPictureNames(std::u16string_view name);

struct CharacterPictures {
    char16_t letter = 0;
    std::u16string background; // empty when the code's background is "00"
    std::u16string body;       // empty when "00"
    std::u16string face;       // empty when "00"
};

// The pictures of the composite code, read at its first seven characters (the rest is
// not used); none for a code shorter than seven characters, which names no picture.
std::optional<CharacterPictures> CharacterPictureNames(std::u16string_view code);

} // namespace velmor
