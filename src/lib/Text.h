// Text conversions: the engine keeps text in UTF-16, the operating system takes UTF-8,
// and the game's data (scripts, config.xml, archive and save names) are CP932 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmor {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF, nothing cut short).
bool IsValidUtf8(std::string_view text);
// UTF-8 <-> UTF-16. Malformed input becomes U+FFFD; never fails.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
// The character that starts at text[i] (a surrogate pair joined into one code point; a
// lone surrogate comes back as it is), and moves i past it. i must be inside the text.
char32_t NextCodePoint(std::u16string_view text, size_t& i);

// CP932 <-> UTF-16 through iconv. A byte sequence or character that the other side
// cannot hold gives nothing; the lenient forms replace it ("?" / U+30FB) instead.
std::optional<std::u16string> Cp932ToUtf16(std::string_view bytes);
std::optional<std::string> Utf16ToCp932(std::u16string_view text);
std::u16string Cp932ToUtf16Lenient(std::string_view bytes);

// Upper-cases ASCII letters only, as the data's case-insensitive names need.
char AsciiUpper(char c);
char16_t AsciiUpper(char16_t c);
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
bool EqualsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);

// The first byte of a two-byte Shift-JIS character.
constexpr bool IsSjisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

} // namespace velmor
