/*
 * Checks FaceSubstitution, which turns a requested face name into family names to ask for. The
 * Windows Japanese faces map first to the matching IPA family, whether written in full-width or
 * half-width letters, in any case, with ideographic spaces or with a leading @. Other names come
 * back unchanged, and empty ones give nothing.
 */
#include "platform/font/FaceSubstitution.h"

#include "lib/Text.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

TEST(FontFaceSubstitutionTest, WindowsJapaneseFacesBecomeTheIpaFaces) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"ＭＳ 明朝", "IPAMincho"},
        {u"MS Mincho", "IPAMincho"},
        {u"ms　明朝", "IPAMincho"},
        {u"@ＭＳ 明朝", "IPAMincho"},
        {u"ＭＳ Ｐ明朝", "IPAPMincho"},
        {u"MS PMincho", "IPAPMincho"},
        {u"ＭＳ ゴシック", "IPAGothic"},
        {u"ＭＳゴシック", "IPAGothic"},
        {u"MS GOTHIC", "IPAGothic"},
        {u"ＭＳ Ｐゴシック", "IPAPGothic"},
        {u"ｍｓ ｐｇｏｔｈｉｃ", "IPAPGothic"},
        {u"MS UI Gothic", "IPAPGothic"},
    };
    for (auto [face, family] : cases) {
        auto families = FaceSubstitution(face);
        ASSERT_FALSE(families.empty()) << Utf16ToUtf8(face);
        EXPECT_EQ(families.front(), family) << Utf16ToUtf8(face);
    }
}

TEST(FontFaceSubstitutionTest, OtherNamesAreAskedForAsTheyAre) {
    EXPECT_EQ(FaceSubstitution(u"IPAゴシック"), std::vector<std::string>{"IPAゴシック"});
    EXPECT_EQ(FaceSubstitution(u"MS Mincho Extra"), std::vector<std::string>{"MS Mincho Extra"});
    EXPECT_TRUE(FaceSubstitution(u"").empty());
    // A lone @ gives nothing, like the empty name.
    EXPECT_TRUE(FaceSubstitution(u"@").empty());
}

} // namespace
} // namespace velmor
