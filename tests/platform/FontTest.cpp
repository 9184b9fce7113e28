#include "platform/font/Font.h"

#include "lib/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace velmor {
namespace {

constexpr char16_t kMincho[] = u"ＭＳ 明朝";
constexpr char16_t kGothic[] = u"ＭＳ ゴシック";

// An 8-bit image exactly width x height (so AddressSanitizer sees any write past it).
struct Image {
    int width;
    int height;
    std::vector<uint8_t> px;

    Image(int w, int h, uint8_t fill = 0x55) : width(w), height(h), px(size_t(w) * h, fill) {}
    uint8_t at(int x, int y) const { return px[size_t(y) * width + x]; }
    int Covered() const {
        int n = 0;
        for (uint8_t v : px)
            n += v != 0;
        return n;
    }
};

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1; // right, bottom inclusive
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};

Box Bounds(const Image& image) {
    Box b;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y)) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
        }
    }
    return b;
}

std::unique_ptr<Font> Open(std::u16string_view face, int height) {
    auto font = Font::Open(face, height);
    EXPECT_NE(font, nullptr) << "no Japanese font could be opened";
    return font;
}

// The glyph in a scratch image one and a half cells wide, as the text views keep it.
Image Draw(Font& font, char32_t ch) {
    Image image(font.Height() * 3 / 2, font.Height());
    font.Render(ch, image.px.data(), image.width, image.width, image.height);
    return image;
}

TEST(FontTest, KanjiAndKanaAreCoveredWithFifteenInsideTheirCell) {
    for (const char16_t* face : {kMincho, kGothic}) {
        auto font = Open(face, 32);
        ASSERT_TRUE(font);
        for (char32_t ch : {U'漢', U'あ', U'ア'}) {
            SCOPED_TRACE(testing::Message() << "U+" << std::hex << uint32_t(ch));
            Image image = Draw(*font, ch);
            for (uint8_t v : image.px)
                ASSERT_TRUE(v == 0 || v == Font::kCovered) << int(v);
            EXPECT_GT(image.Covered(), 40);
            Box box = Bounds(image);
            EXPECT_GE(box.left, 0);
            EXPECT_LT(box.right, 32);
            EXPECT_LT(box.bottom, 32);
        }
    }
}

TEST(FontTest, LettersSitOnTheBaselineAtTheAscent) {
    auto font = Open(kGothic, 32);
    ASSERT_TRUE(font);
    EXPECT_GT(font->Ascent(), 20);
    EXPECT_LT(font->Ascent(), 32);
    Box a = Bounds(Draw(*font, U'A'));
    // Japanese faces set Latin capitals a little above the baseline.
    EXPECT_LT(a.bottom, font->Ascent());
    EXPECT_GE(a.bottom, font->Ascent() - 4);
    Box g = Bounds(Draw(*font, U'g'));
    EXPECT_GE(g.bottom, font->Ascent()); // the descender goes below it
}

TEST(FontTest, AdvancesAreHalfOrFullCellsInTheFixedPitchFaces) {
    for (const char16_t* face : {kMincho, kGothic}) {
        auto font = Open(face, 32);
        ASSERT_TRUE(font);
        const std::pair<char32_t, int> cases[] = {
            {U'A', 16}, {U' ', 16}, {U'漢', 32}, {U'あ', 32}, {U'\u3000', 32}, {U'ｱ', 16},
        };
        for (auto [ch, width] : cases)
            EXPECT_NEAR(font->Advance(ch), width, 1) << "U+" << std::hex << uint32_t(ch);
        EXPECT_EQ(font->Advance(U'\n'), 0);
    }
}

TEST(FontTest, FourTimesTheHeightDrawsAboutFourTimesTheGlyph) {
    auto small = Open(kMincho, 24);
    auto large = Open(kMincho, 96);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(large->Height(), 96);
    Box s = Bounds(Draw(*small, U'漢'));
    Box l = Bounds(Draw(*large, U'漢'));
    EXPECT_NEAR(double(l.Width()) / s.Width(), 4.0, 0.5);
    EXPECT_NEAR(double(l.Height()) / s.Height(), 4.0, 0.5);
    EXPECT_NEAR(large->Advance(U'漢'), 4 * small->Advance(U'漢'), 2);
}

TEST(FontTest, MinchoAndGothicAreDifferentJapaneseFaces) {
    auto mincho = Open(kMincho, 32);
    auto gothic = Open(kGothic, 32);
    ASSERT_TRUE(mincho && gothic);
    EXPECT_NE(mincho->FamilyName(), gothic->FamilyName());
    EXPECT_NE(mincho->FilePath(), gothic->FilePath());
    EXPECT_TRUE(std::filesystem::is_regular_file(gothic->FilePath()));
    EXPECT_GE(gothic->FaceIndex(), 0);
    Image m = Draw(*mincho, U'永');
    Image g = Draw(*gothic, U'永');
    EXPECT_GT(m.Covered(), 40);
    EXPECT_GT(g.Covered(), 40);
    EXPECT_NE(m.px, g.px);
    // The English and proportional names reach the same kinds of face.
    EXPECT_EQ(Open(u"MS Mincho", 32)->FamilyName(), mincho->FamilyName());
    EXPECT_EQ(Open(u"ms gothic", 32)->FamilyName(), gothic->FamilyName());
}

TEST(FontTest, AnyFaceNameStillDrawsJapanese) {
    // Unknown, empty, vertical, Latin-only and oddly written names.
    for (const char16_t* face :
         {u"No Such Face 12345", u"", u"@ＭＳ 明朝", u"DejaVu Sans", u"ｍｓ　ｐゴシック"}) {
        SCOPED_TRACE(Utf16ToUtf8(face));
        auto font = Open(face, 32);
        ASSERT_TRUE(font);
        EXPECT_FALSE(font->FamilyName().empty());
        EXPECT_GT(Draw(*font, U'漢').Covered(), 40);
        EXPECT_GT(Draw(*font, U'か').Covered(), 20);
    }
}

TEST(FontTest, BlankAndUnknownCharactersDrawNothing) {
    auto font = Open(kGothic, 32);
    ASSERT_TRUE(font);
    // Space, full-width space, a control character, a lone surrogate, a private-use
    // character of the last plane and a value past Unicode.
    for (char32_t ch : {U' ', U'\u3000', U'\t', char32_t(0xD800), U'\U0010FFFD', char32_t(0x110000),
                        char32_t(0xFFFFFFFF)}) {
        Image image = Draw(*font, ch);
        EXPECT_EQ(image.Covered(), 0) << "U+" << std::hex << uint32_t(ch);
    }
    // A character no face has keeps a cell's width instead of collapsing the line.
    EXPECT_EQ(font->Advance(U'\U0010FFFD'), 32);
}

TEST(FontTest, CharacterMissingFromTheFaceComesFromAnotherFace) {
    // The IPA faces have no Arabic; any other installed face that has it will do.
    FILE* pipe = popen("fc-list ':charset=0628:outline=true' file 2>/dev/null", "r");
    ASSERT_TRUE(pipe);
    char line[512];
    bool installed = fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    if (!installed)
        GTEST_SKIP() << "no installed face has U+0628";
    auto font = Open(kGothic, 32);
    ASSERT_TRUE(font);
    EXPECT_GT(Draw(*font, U'\u0628').Covered(), 10);
    EXPECT_GT(font->Advance(U'\u0628'), 0);
}

TEST(FontTest, DrawingIsClippedToTheImage) {
    auto font = Open(kMincho, 64);
    ASSERT_TRUE(font);
    const std::pair<int, int> sizes[] = {{1, 1}, {5, 7}, {64, 3}, {3, 64}, {100, 100}};
    for (auto [w, h] : sizes) {
        for (char32_t ch : {U'漢', U'g', U'j', U'_'}) {
            Image image(w, h);
            font->Render(ch, image.px.data(), w, w, h);
            for (uint8_t v : image.px)
                ASSERT_TRUE(v == 0 || v == Font::kCovered);
        }
    }
    // Columns past the width inside a wider pitch and rows below the height stay as
    // they were.
    Image wide(80, 70);
    font->Render(U'漢', wide.px.data(), 80, 20, 40);
    EXPECT_GT(Bounds(wide).Width(), 0);
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 80; ++x) {
            if (x >= 20 || y >= 40) {
                ASSERT_EQ(wide.at(x, y), 0x55) << x << "," << y;
            }
        }
    }
    // Nothing at all for no image, an empty one or a pitch narrower than the width.
    Image same(10, 10);
    font->Render(U'漢', nullptr, 10, 10, 10);
    font->Render(U'漢', same.px.data(), 10, 0, 10);
    font->Render(U'漢', same.px.data(), 10, 10, -1);
    font->Render(U'漢', same.px.data(), 5, 10, 2);
    EXPECT_EQ(same.px, std::vector<uint8_t>(100, 0x55));
}

TEST(FontTest, ANegativePitchDrawsABottomUpImage) {
    auto font = Open(kGothic, 32);
    ASSERT_TRUE(font);
    Image down = Draw(*font, U'あ');
    Image up(down.width, down.height);
    font->Render(U'あ', up.px.data() + size_t(up.height - 1) * up.width, -up.width, up.width,
                 up.height);
    for (int y = 0; y < down.height; ++y)
        for (int x = 0; x < down.width; ++x)
            ASSERT_EQ(up.at(x, up.height - 1 - y), down.at(x, y));
}

TEST(FontTest, HeightsAreKeptInRange) {
    for (auto [asked, got] : {std::pair{0, 1}, {-20, 1}, {100000, Font::kMaxHeight}}) {
        auto font = Open(kGothic, asked);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->Height(), got);
        EXPECT_GE(font->Advance(U'漢'), 0);
    }
}

} // namespace
} // namespace velmor
