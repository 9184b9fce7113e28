#include "lib/Text.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

TEST(TextTest, Utf8RejectsWhatIsNotUtf8) {
    const struct {
        std::string in;
        std::u16string want;
    } cases[] = {
        {"a\xE3\x81\x82z", u"aあz"},
        {"\xF0\x9F\x8E\xB5", u"\U0001F3B5"},               // a surrogate pair
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // an overlong "/" must not become "/"
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},           // overlong in three bytes
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // past U+10FFFF
        {"\xE3\x81", u"\uFFFD\uFFFD"},                     // cut short at the end
        {"\xE3(\x82", u"\uFFFD(\uFFFD"},                   // a lead byte without its tail
        {"\x80", u"\uFFFD"},                               // a stray continuation byte
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.in), c.want) << testing::PrintToString(c.in);
    }
}

TEST(TextTest, Utf8Validity) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("a\xE3\x81\x82\xF0\x9F\x8E\xB5\xEF\xBF\xBD"));
    for (const char* bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE3\x81", "\x82\xA0", "\xFF"}) {
        EXPECT_FALSE(IsValidUtf8(bad)) << testing::PrintToString(std::string(bad));
    }
}

TEST(TextTest, Utf16ToUtf8ReplacesLoneSurrogates) {
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F3B5あ"), "\xF0\x9F\x8E\xB5\xE3\x81\x82");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\xEF\xBF\xBD"
                                                                         "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
}

TEST(TextTest, Cp932StrictAndLenient) {
    // "表" is 0x95 0x5C: its second byte is a backslash, which must stay part of it.
    EXPECT_EQ(Cp932ToUtf16("\x95\x5C\x82\xA0"
                           "a"),
              u"表あa");
    EXPECT_EQ(Utf16ToCp932(u"表あa"), std::string("\x95\x5C\x82\xA0"
                                                  "a"));
    // A lead byte with no valid trail, and a lead byte cut off at the end.
    EXPECT_FALSE(Cp932ToUtf16("a\x82\x20"));
    EXPECT_FALSE(Cp932ToUtf16("a\x82"));
    EXPECT_FALSE(Utf16ToCp932(u"\U0001F3B5")); // CP932 has no such character
    // The lenient form keeps going: each unconvertible byte becomes one middle dot.
    EXPECT_EQ(Cp932ToUtf16Lenient("a\x82"), u"a・");
    EXPECT_EQ(Cp932ToUtf16Lenient("\xFF"
                                  "b\x82\xA0"),
              u"・bあ");
    EXPECT_EQ(Cp932ToUtf16Lenient(""), u"");
}

TEST(TextTest, CaseFoldingIsAsciiOnly) {
    EXPECT_TRUE(EqualsIgnoreAsciiCase(std::string_view("Script/Data"), "SCRIPT/data"));
    EXPECT_TRUE(EqualsIgnoreAsciiCase(std::u16string_view(u"bgm01"), u"BGM01"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase(std::u16string_view(u"ａ"), u"Ａ")); // full width stays
    EXPECT_FALSE(EqualsIgnoreAsciiCase(std::string_view("ab"), "abc"));
}

TEST(TextTest, NextCodePointJoinsPairsOnly) {
    std::u16string text{u'a', char16_t(0xD83C), char16_t(0xDFB5), char16_t(0xD800), u'b'};
    size_t i = 0;
    EXPECT_EQ(NextCodePoint(text, i), U'a');
    EXPECT_EQ(NextCodePoint(text, i), U'\U0001F3B5');
    EXPECT_EQ(i, 3u);
    EXPECT_EQ(NextCodePoint(text, i), char32_t(0xD800)); // a lone high surrogate as it is
    EXPECT_EQ(NextCodePoint(text, i), U'b');
}

} // namespace
} // namespace velmor
