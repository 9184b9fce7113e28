// The labels' text images, drawn with the engine's glyph code.
#include "TextImage.h"

#include "platform/font/Font.h"

#include <gtest/gtest.h>

#include <set>

namespace velmor::mksample {
namespace {

// The face that every test here opens and renders with.
constexpr char16_t kGothic[] = u"ＭＳ ゴシック";

// Keeps only the distinct levels, so the tests check which values occur rather than how many
// pixels hold them.
std::set<int> Values(const TextImage& image) {
    return std::set<int>(image.pixels.begin(), image.pixels.end());
}

TEST(TextImageTest, ALineIsAsWideAsItsAdvances) {
    auto font = Font::Open(kGothic, 24);
    ASSERT_TRUE(font);
    // The expected width is the sum of the four advances, the last for a character outside the BMP
    // that reaches RenderText as a surrogate pair.
    const int width = font->Advance(U'A') + font->Advance(U'b') + font->Advance(U'漢') +
                      font->Advance(U'\U0002000B');
    for (bool antialias : {false, true}) {
        // A surrogate pair is one character.
        TextImage image = RenderText(u"Ab漢\U0002000B", 24, kGothic, antialias);
        EXPECT_EQ(image.width, width);
        EXPECT_EQ(image.height, 24);
        ASSERT_EQ(image.pixels.size(), size_t(image.width) * image.height);
        EXPECT_GT(Values(image).count(TextImage::kFull), 0u);
    }
    // An empty string renders no columns.
    EXPECT_EQ(RenderText(u"", 24, kGothic).width, 0);
}

TEST(TextImageTest, MonochromeIsAllOrNothingAndAntiAliasingHasSteps) {
    TextImage mono = RenderText(u"永あ", 20, kGothic);
    EXPECT_EQ(Values(mono), (std::set<int>{0, TextImage::kFull}));
    TextImage smooth = RenderText(u"永あ", 20, kGothic, true);
    std::set<int> values = Values(smooth);
    // More than four distinct levels shows the smoothing makes in-between steps, not just on and
    // off.
    EXPECT_GT(values.size(), 4u);
    for (int v : values)
        EXPECT_EQ(v % 15, 0) << v; // sums of 4 x 4 pixels of 0 or 15
    EXPECT_LE(*values.rbegin(), int(TextImage::kFull));
    // Both cover the same places, roughly.
    int mono_covered = 0, smooth_covered = 0;
    for (size_t i = 0; i < mono.pixels.size(); ++i) {
        mono_covered += mono.pixels[i] != 0;
        // A smoothed pixel counts as covered only from 120 up, while a mono pixel counts when it
        // is nonzero.
        smooth_covered += smooth.pixels[i] >= 120;
    }
    // The allowance is a third of the mono count: 300 mono pixels accept 200 to 400 smoothed ones.
    EXPECT_NEAR(smooth_covered, mono_covered, mono_covered / 3);
}

} // namespace
} // namespace velmor::mksample
