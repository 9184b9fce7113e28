// The pictures the picture commands draw: GRP's base picture and difference layers by the
// length of the name, and the three layers of a character composite.
#include "script/core/PictureNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor {
namespace {

using Names = std::vector<std::u16string>;

TEST(PictureNamesTest, GrpDrawsTheBasePictureAndOneDifferenceLayerPerSetPosition) {
    const struct {
        std::u16string_view name;
        Names pictures;
    } cases[] = {
        {u"B010000", {u"B010000"}},
        {u"B011000", {u"B010000", u"B011000"}},
        {u"E0123A4", {u"E010000", u"E012000", u"E010300", u"E0100A0", u"E010004"}},
        {u"E03101000", {u"E03000000", u"E03100000", u"E03001000"}},
        {u"E03999999",
         {u"E03000000", u"E03900000", u"E03090000", u"E03009000", u"E03000900", u"E03000090",
          u"E03000009"}},
        // Only 7 and 9 characters name pictures.
        {u"B0110000", {}},
        {u"B01", {}},
        {u"", {}},
        {u"E031010000", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GrpPictureNames(c.name), c.pictures) << std::string(c.name.begin(), c.name.end());
    }
}

TEST(PictureNamesTest, ACompositeCodeNamesItsBackgroundBodyAndFace) {
    std::optional<CharacterPictures> all = CharacterPictureNames(u"T010203");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->letter, u'T');
    EXPECT_EQ(all->background, u"H010000");
    EXPECT_EQ(all->body, u"T000200");
    EXPECT_EQ(all->face, u"T000003");

    // "00" names nothing; characters after the seventh are not read.
    std::optional<CharacterPictures> faceOnly = CharacterPictureNames(u"s000001XYZ");
    ASSERT_TRUE(faceOnly);
    EXPECT_EQ(faceOnly->letter, u's');
    EXPECT_EQ(faceOnly->background, u"");
    EXPECT_EQ(faceOnly->body, u"");
    EXPECT_EQ(faceOnly->face, u"s000001");

    std::optional<CharacterPictures> none = CharacterPictureNames(u"R000000");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->background.empty() && none->body.empty() && none->face.empty());

    // A shorter code names no picture and reads nothing past its end.
    EXPECT_FALSE(CharacterPictureNames(u"T01010"));
    EXPECT_FALSE(CharacterPictureNames(u""));
}

} // namespace
} // namespace velmor
