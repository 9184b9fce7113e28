// The CG album's layout read from config.xml's `cgalbum` (the defaults, each thumbnail's
// picture names, errors that name the album's element), the global thumbnail row across
// pages with the locked row after the last, and the split of a thumbnail's names.
#include "script/screens/CgAlbum.h"
#include "ThumbnailLayoutTestSupport.h"
#include "script/core/NameList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor {
namespace {

// Wraps the album's attributes and body in a whole config.xml, with a complete `sceneplay` element
// placed before `cgalbum`, so each case can give or leave out the buttons, sizes and pages.
std::string Config(const std::string& attributes, const std::string& body) {
    // The scene replay's element beside it must not be taken for the album's.
    return "<config><sceneplay" + std::string(kPageButtons) +
           R"(><page><cg pos="1,1" flag="SC"/></page></sceneplay><cgalbum)" + attributes + ">" +
           body + "</cgalbum></config>";
}

// No width, height or thumbsize is given, so these checks show the defaults: a 140 by 105 cell
// with zero lit offset and row step.
TEST(CgAlbumLayoutTest, ReadsThePagesAndPictureNamesWithTheDefaultSizes) {
    const CgAlbumLayout l = ReadCgAlbumLayout(
        Config(kPageButtons, R"(<page><cg pos="100,140" flag="E01">E010000,E011000</cg>
        <cg pos="330,140" flag="E02"/></page><page><cg pos="100,140" flag="E04">E040000</cg></page>)"));
    EXPECT_EQ(l.width, 140);
    EXPECT_EQ(l.height, 105);
    EXPECT_EQ(l.litX, 0);
    EXPECT_EQ(l.rowStep, 0);
    ASSERT_EQ(l.pages.size(), 2u);
    ASSERT_EQ(l.pages[0].size(), 2u);
    // A `cg` element's text holds its picture names as written, and an element with no text reads
    // as an empty string.
    EXPECT_EQ(l.pages[0][0].text, u"E010000,E011000");
    EXPECT_EQ(l.pages[0][1].text, u"");
    EXPECT_EQ(l.pages[1][0].flag, u"E04");
    // The first four numbers of `prev="40,548,120,40,..."` are x, y, width and height: 40 + 120 =
    // 160 and 548 + 40 = 588.
    EXPECT_EQ(l.buttons[CgAlbumLayout::kPrevious].place, (RECT{40, 548, 160, 588}));
}

TEST(CgAlbumLayoutTest, AMissingOrMalformedPartIsAnErrorThatNamesTheAlbum) {
    const std::string page = R"(<page><cg pos="1,2" flag="E01">E010000</cg></page>)";
    // From the top: no `cgalbum` at all, no page, no `next` button, a negative width, a `pos` that
    // is not two numbers, and a `cg` without a flag.
    const std::vector<std::pair<std::string, std::u16string>> cases = {
        {"<config><sceneplay/></config>", u"config.xml: element 'cgalbum' is missing"},
        {Config(kPageButtons, ""), u"config.xml: element 'cgalbum/page' is missing"},
        {Config(R"( exit="1,2,3,4,5,6,7,8" prev="1,2,3,4,5,6,7,8")", page),
         u"config.xml: attribute 'next' of 'cgalbum' is missing"},
        {Config(std::string(kPageButtons) + R"( width="-140")", page),
         u"config.xml: attribute 'width' of 'cgalbum' is malformed"},
        {Config(kPageButtons, R"(<page><cg pos="1,x" flag="E01"/></page>)"),
         u"config.xml: attribute 'pos' of 'cgalbum/page/cg' is malformed"},
        {Config(kPageButtons, R"(<page><cg pos="1,2">E010000</cg></page>)"),
         u"config.xml: attribute 'flag' of 'cgalbum/page/cg' is missing"},
    };
    for (const auto& [xml, message] : cases) {
        EXPECT_EQ(LayoutErrorOf(ReadCgAlbumLayout, xml), message) << xml;
    }
}

// The pages hold 3, 0 and 2 thumbnails, so there are 5 in all. An unlocked thumbnail's row is its
// global index, and a locked one takes row 5. E01 matches "e01" with case ignored and gets row 0.
// E02 is absent and gets 5. E05 gets 3 + 0 + 1 = 4. The album's "E0" does not unlock E04.
TEST(CgAlbumLayoutTest, AThumbnailsRowCountsTheEarlierPagesAndALockedOneTakesTheRowAfterTheLast) {
    const CgAlbumLayout l = ReadCgAlbumLayout(Config(
        std::string(kPageButtons) + R"( thumbsize="140,105")",
        R"(<page><cg pos="0,0" flag="E01"/><cg pos="0,0" flag="E02"/><cg pos="0,0" flag="E03"/>
        </page><page/><page><cg pos="0,0" flag="E04"/><cg pos="0,0" flag="E05"/></page>)"));
    NameList album;
    for (std::u16string_view flag : {u"e01", u"E03", u"E05", u"E0"}) {
        album.Add(flag);
    }
    struct Case {
        size_t page, entry;
        int32_t row;
    };
    for (const Case& c : std::vector<Case>{{0, 0, 0}, {0, 1, 5}, {0, 2, 2}, {2, 0, 5}, {2, 1, 4}}) {
        EXPECT_EQ(CgAlbum::ThumbnailRow(l, c.page, c.entry, album), c.row)
            << c.page << "/" << c.entry;
    }
    // Row 4 begins at 4 × 105 = 420 and ends at 525, and the lit picture lies 140 further right.
    EXPECT_EQ(l.ThumbnailCell(4, true), (RECT{140, 420, 280, 525}));
}

TEST(CgAlbumTest, AThumbnailsTextIsSplitAtEveryCommaKeepingEmptyNames) {
    EXPECT_EQ(SplitCgNames(u"E010000,E011000"),
              (std::vector<std::u16string>{u"E010000", u"E011000"}));
    EXPECT_EQ(SplitCgNames(u""), (std::vector<std::u16string>{u""}));
    // Each comma ends a name, so a doubled or trailing comma yields an empty name, and an empty
    // text yields one empty name.
    EXPECT_EQ(SplitCgNames(u"A,,B,"), (std::vector<std::u16string>{u"A", u"", u"B", u""}));
}

} // namespace
} // namespace velmor
