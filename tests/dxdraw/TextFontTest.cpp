// The font object of the text views: faces through the substitution, the composition of
// a glyph into 32-bit pixels in both modes (checked against the formulas written out
// here and coverage taken from the font backend directly), the glyph cache, and the
// begin/end assertions of the font, the text state and DrawChar.
#include "dxdraw/TextFont.h"
#include "TextTestSupport.h"
#include "dxdraw/DxMessView2.h"
#include "dxdraw/DxSurface32.h"
#include "dxdraw/TextState.h"
#include "lib/Text.h"
#include "misc/Error.h"
#include "platform/font/Font.h"
#include "platform/font/FontList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velmor::DxDraw {
namespace {

using test::PixelAt;

constexpr char16_t kMincho[] = u"ＭＳ 明朝";

ComPtr<TextFont> MakeFont(std::u16string_view face, int32_t height) {
    ComPtr<TextFont> font = TextFont::Create();
    font->SetFace(face, height);
    return font;
}

ComPtr<DxSurface32> Layer(int32_t w, int32_t h, uint32_t rgb, uint32_t alpha) {
    ComPtr<DxSurface32> s = CreateSurface(32);
    EXPECT_TRUE(s->Create(w, h));
    s->Fill(nullptr, rgb, alpha);
    s->ResetDirty();
    return s;
}

TEST(TextFont, FacesGoThroughTheSubstitution) {
    EXPECT_EQ(MakeFont(kMincho, 16)->GetFamilyName(), u"IPAMincho");
    EXPECT_EQ(MakeFont(u"ＭＳ ゴシック", 16)->GetFamilyName(), u"IPAGothic");
    // A new font asks for the default face, "ＭＳ 明朝", 16 pixels tall.
    ComPtr<TextFont> font = TextFont::Create();
    EXPECT_EQ(font->GetFamilyName(), u"IPAMincho");
    EXPECT_EQ(font->GetLogFont().height, 16);
    EXPECT_EQ(font->GetLogFont().pitchAndFamily, 1);
    font->SetFace(u"ＭＳ ゴシック", 24);
    EXPECT_EQ(font->GetLogFont().Face(), u"ＭＳ ゴシック");
    EXPECT_EQ(font->GetLogFont().pitchAndFamily, 0);
    EXPECT_EQ(font->GetHeight(), 24);
    // Every family the settings offer draws as itself.
    for (const std::u16string& family : ListJapaneseFonts()) {
        EXPECT_EQ(MakeFont(family, 16)->GetFamilyName(), family);
    }
}

// The weight the composition gives each pixel of the cell, from the font backend:
// anti-aliased, the sum of the 4 × 4 pixels of the glyph drawn four times as large
// (0 to 240); plain, 240 where the glyph covers the pixel (its scratch value 15 × 16).
std::vector<int> Coverage(char32_t ch, int h, bool antialias) {
    const int scale = antialias ? 4 : 1;
    auto font = Font::Open(kMincho, h * scale);
    const int width = (h + h / 2) * 4; // the scratch image's
    std::vector<uint8_t> scratch(size_t(width) * h * 4);
    font->Render(ch, scratch.data(), width, width, h * scale);
    std::vector<int> cover(size_t(h) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < h; ++x) {
            int sum = 0;
            for (int j = 0; j < scale; ++j) {
                for (int i = 0; i < scale; ++i) {
                    sum += scratch[size_t(y * scale + j) * width + x * scale + i];
                }
            }
            cover[size_t(y) * h + x] = antialias ? sum : sum * 16;
        }
    }
    return cover;
}

// One pixel 0xTTRRGGBB after a glyph of `cover` in `colour` (0x00BBGGRR).
uint32_t Composed(uint32_t before, int cover, uint32_t colour, bool antialias) {
    if (cover == 0) {
        return before;
    }
    const uint32_t t = before >> 24;
    const uint32_t w = antialias ? std::min<uint32_t>(255, cover + t) : uint32_t(cover);
    auto mix = [&](uint32_t c, uint32_t d) { return (c * w + d * (255 - w)) / 255; };
    const uint32_t r = mix(colour & 0xFF, (before >> 16) & 0xFF);
    const uint32_t g = mix((colour >> 8) & 0xFF, (before >> 8) & 0xFF);
    const uint32_t b = mix((colour >> 16) & 0xFF, before & 0xFF);
    const uint32_t alpha = (255 * uint32_t(cover) + (255 - t) * (255 - uint32_t(cover))) / 255;
    return ((255 - alpha) << 24) | (r << 16) | (g << 8) | b;
}

TEST(TextFont, ComposesByTheCoverageFormulaInBothModes) {
    const uint32_t colour = 0x3399CC; // red CC, green 99, blue 33
    const char32_t ch = U'永';
    struct Case {
        const char* what;
        uint32_t alpha; // of the layer
        bool antialias;
        int x, y; // where the cell goes; partly outside the layer is cut
    };
    const Case cases[] = {
        {"transparent layer, anti-aliased", 0, true, 3, 2},
        {"opaque layer, anti-aliased", 255, true, 3, 2},
        {"half transparent, anti-aliased, cut", 155, true, -5, 10},
        {"transparent layer, plain", 0, false, 3, 2},
        {"opaque layer, plain, cut", 255, false, 15, -6},
    };
    ComPtr<TextFont> font = MakeFont(kMincho, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int> cover = Coverage(ch, 16, c.antialias);
        ComPtr<DxSurface32> layer = Layer(24, 20, 0x405060, c.alpha);
        const uint32_t before = PixelAt(*layer, 0, 0);
        GlyphContext ctx;
        font->Begin(ctx, layer.Get(), c.antialias);
        RECT changed;
        font->RenderGlyph(ctx, c.x, c.y, ch, colour, 16, 16, changed);
        font->End(ctx);
        EXPECT_EQ(changed, IntersectRects(RECT{c.x, c.y, c.x + 16, c.y + 16}, RECT{0, 0, 24, 20}));
        int covered = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 24; ++x) {
                const bool inCell = x >= c.x && x < c.x + 16 && y >= c.y && y < c.y + 16;
                const int w = inCell ? cover[size_t(y - c.y) * 16 + (x - c.x)] : 0;
                covered += w != 0;
                ASSERT_EQ(PixelAt(*layer, x, y), Composed(before, w, colour, c.antialias))
                    << "at " << x << "," << y << " cover " << w;
                // On a transparent layer a covered pixel takes the text colour exactly.
                if (c.alpha == 0 && w != 0 && c.antialias) {
                    ASSERT_EQ(PixelAt(*layer, x, y) & 0xFFFFFF, 0xCC9933u);
                }
            }
        }
        EXPECT_GT(covered, 20);
    }
}

TEST(TextFont, CachedGlyphsDrawExactlyAsFreshOnes) {
    // Repeats, a character wider than its cell's share, and every pass of the style.
    const std::u16string text = u"永遠の永遠、ABAB、ｱｲｳ永\n遠WWiiの𠀋の";
    auto draw = [&](size_t capacity, size_t* kept) {
        TextScript::DxMessView2 view(160, 64);
        view.SetFont(16, 2, kMincho);
        view.SetTextFlags(text::kBold | text::kShadow | text::kOutline | text::kAntialias);
        view.GetTextState().font->Cache().SetCapacity(capacity);
        view.PrintText(text, 0xFFEEDD, 0);
        view.SetTextFlags(text::kBold | text::kProportional);
        view.PrintText(text, 0x112233, 0);
        *kept = view.GetTextState().font->Cache().Size();
        return test::Pixels(view);
    };
    size_t fresh = 0, small = 0, cached = 0;
    const std::vector<uint32_t> reference = draw(0, &fresh);
    EXPECT_EQ(draw(2, &small), reference);
    EXPECT_EQ(draw(GlyphCache::kDefaultCapacity, &cached), reference);
    EXPECT_EQ(fresh, 0u);
    EXPECT_EQ(small, 2u);
    EXPECT_GT(cached, 15u); // each character once per mode and cell
}

// Assertion texts name the expression, the source and its line.
std::u16string AssertText(const char16_t* expression, const char16_t* file, int line) {
    return u"Assert(" + std::u16string(expression) + u");\nFile " + file + u", line " +
           Utf8ToUtf16(std::to_string(line)) + u".";
}

TEST(TextFont, BeginEndImbalanceAndMissingFontAreAssertions) {
    test::AssertPlatform platform;
    SetPlatform(&platform);
    ComPtr<DxSurface32> layer = Layer(32, 32, 0, 0);

    ComPtr<TextFont> font = MakeFont(kMincho, 16);
    GlyphContext ctx;
    font->End(ctx);
    font->Begin(ctx, layer.Get(), false);
    font->SetFace(u"ＭＳ ゴシック", 24); // refused while begun
    EXPECT_EQ(font->GetHeight(), 16);
    font->Begin(ctx, layer.Get(), false);
    font->End(ctx);
    TextFont* raw = font.Get();
    raw->AddRef();
    font.Reset();
    raw->Release(); // the last reference with a begin still open

    TextState state;
    state.End();
    state.font = MakeFont(kMincho, 16);
    state.flags = text::kProportional;
    EXPECT_GT(state.CharSize(U'W').cx, 0); // measured anyway
    TextState none;
    EXPECT_EQ(layer->DrawChar(&none, U'A'), 0);

    const std::vector<std::u16string> expected = {
        AssertText(u"m_nBeginCount", u"dxdraw/dxdraw", 728),
        AssertText(u"m_nBeginCount == 0", u"dxdraw/dxdraw", 684),
        AssertText(u"m_nBeginCount==0", u"dxdraw/dxdraw", 640),
        AssertText(u"m_BeginCount", u"dxdraw/dxdraw", 236),
        AssertText(u"hdc!=NULL || m_BeginCount!=0", u"dxdraw/dxdraw", 246),
        AssertText(u"pData->pFont", u"dxdraw/dxsurface", 500),
    };
    EXPECT_EQ(platform.asserts, expected);
    SetPlatform(nullptr);

    // Without an answer the assertion aborts with an error.
    TextState alone;
    EXPECT_THROW(alone.End(), ExceptionHandleT);
}

} // namespace
} // namespace velmor::DxDraw
