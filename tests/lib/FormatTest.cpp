/*
 * Checks Format, which writes printf-style formats to UTF-16, and Format8, which writes the same
 * formats to UTF-8. It compares each call's result with the text expected, including for missing
 * or mistyped arguments.
 */
#include "lib/Format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace velmor {
namespace {

TEST(FormatTest, KeepsThePrintfFormatsTheMessagesUse) {
    int value = 42;
    // Every call runs while the table is built; %u with -1 gives 4294967295, the 32-bit unsigned
    // reading of the same bits.
    const struct {
        std::u16string got, want;
    } cases[] = {
        {Format(u"%s(%d): Runtime Error: %s\n", u"a.txt", 7, u"変数"),
         u"a.txt(7): Runtime Error: 変数\n"},
        {Format(u"%hs|%5d|%-4d|%04d|%+d|%x|%X|%u", "ab", 3, 4, -5, 6, 255, 255, -1),
         u"ab|    3|4   |-005|+6|ff|FF|4294967295"},
        {Format(u"%c%c|%.2s|%3s|%%|%", u'あ', 'b', u"xyz", u"q"), u"あb|xy|  q|%|"},
        {Format(u"%d %d", 1), u"1 "},  // a missing argument writes nothing
        {Format(u"%d", u"text"), u""}, // neither does one of the wrong kind
        {Format(u"%p", nullptr), u"0000000000000000"},
        {Format(u"%d", INT32_MIN), u"-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.want);
    }
    // A pointer always gives 16 hex digits, whatever the address; the nullptr case above shows
    // them zero-padded.
    EXPECT_EQ(Format(u"%p", &value).size(), 16u);
}

TEST(FormatTest, Format8WritesUtf8) {
    EXPECT_EQ(Format8("%s: %d 行", u"台本", 3), "台本: 3 行");
    // %hs and %ls both take either kind of string, as the narrow "a" and the UTF-16 u"b" show.
    EXPECT_EQ(Format8("%hs|%ls", "a", u"b"), "a|b"); // size prefixes change nothing
}

} // namespace
} // namespace velmor
