#include "platform/font/FontList.h"

#include "lib/Text.h"
#include "platform/font/Font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace velmor {
namespace {

bool Has(const std::vector<std::u16string>& list, const char16_t* name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

TEST(FontListTest, ListsTheFixedPitchJapaneseFamiliesOnce) {
    auto list = ListJapaneseFonts();
    // The dual-width IPA faces are in; their proportional siblings are not.
    EXPECT_TRUE(Has(list, u"IPAGothic"));
    EXPECT_TRUE(Has(list, u"IPAMincho"));
    EXPECT_FALSE(Has(list, u"IPAPGothic"));
    EXPECT_FALSE(Has(list, u"IPAPMincho"));
    // Latin-only faces are out even when fixed pitch.
    EXPECT_FALSE(Has(list, u"DejaVu Sans Mono"));
    std::set<std::u16string> seen;
    for (const auto& name : list) {
        EXPECT_FALSE(name.empty());
        EXPECT_NE(name.front(), u'@') << Utf16ToUtf8(name);
        EXPECT_TRUE(seen.insert(name).second) << "twice: " << Utf16ToUtf8(name);
    }
    EXPECT_EQ(ListJapaneseFonts(), list);
}

TEST(FontListTest, EveryListedNameOpensThatFamily) {
    for (const auto& name : ListJapaneseFonts()) {
        auto font = Font::Open(name, 16);
        ASSERT_TRUE(font) << Utf16ToUtf8(name);
        EXPECT_EQ(font->FamilyName(), name);
    }
    // The local name of a family reaches it too.
    auto gothic = Font::Open(u"IPAゴシック", 16);
    ASSERT_TRUE(gothic);
    EXPECT_EQ(gothic->FamilyName(), u"IPAGothic");
}

} // namespace
} // namespace velmor
