#include "dxdraw/TextFont.h"

#include "dxdraw/DxSurface32.h"
#include "misc/Debug.h"
#include "platform/font/Font.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmor::DxDraw {

namespace {

// Where the font object's assertions are raised from, in the engine's own numbering.
constexpr const char* kAssertSource = "dxdraw/dxdraw";
constexpr int kLineNoRelease = 640;
constexpr int kLineNoSetFace = 684;
constexpr int kLineNoEnd = 728;

// The scratch pixels the glyph is drawn with: level 15 of the grey palette on black.
constexpr uint32_t kScratchText = 0x0F0F0F;
constexpr uint32_t kScratchBack = 0;
// A plain glyph's covered pixel (15) weighs 15 × 16, as much as a fully covered
// anti-aliased pixel (16 × 15).
constexpr uint8_t kPlainWeightScale = 16;

// An assertion raised where no exception may leave (the last release runs inside
// destructors): the box is shown, and its Abort ends the program here.
void AssertWithoutUnwinding(const char* expression, int line) {
    try {
        Assert(expression, kAssertSource, line);
    } catch (...) {
        std::fprintf(stderr, "%s(%d): aborted at Assert(%s)\n", kAssertSource, line, expression);
        std::abort();
    }
}

int32_t SaturatedSum(int32_t a, int32_t b) {
    return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

// One channel of the composition: `weight` of the colour over the rest of the pixel.
inline uint8_t Mix(uint32_t colour, uint32_t pixel, uint32_t weight) {
    return uint8_t((colour * weight + pixel * (255 - weight)) / 255);
}

// Composes one row of a glyph into 32-bit pixels. Anti-aliased, the colour's weight
// grows with the pixel's transparency, so a glyph on a transparent layer keeps its own
// colour where it covers; the pixel's opacity grows by the coverage in both modes.
void ComposeRow(uint8_t* px, const uint8_t* weights, int32_t count, uint32_t r, uint32_t g,
                uint32_t b, bool antialias) {
    for (int32_t i = 0; i < count; ++i, px += 4) {
        const uint32_t cover = weights[i];
        if (cover == 0) {
            continue;
        }
        const uint32_t t = px[3];
        const uint32_t weight = antialias ? std::min<uint32_t>(255, cover + t) : cover;
        px[0] = Mix(b, px[0], weight);
        px[1] = Mix(g, px[1], weight);
        px[2] = Mix(r, px[2], weight);
        const uint32_t alpha = (255 * cover + (255 - t) * (255 - cover)) / 255;
        px[3] = uint8_t(255 - alpha);
    }
}

} // namespace

ComPtr<TextFont> TextFont::Create() {
    return ComPtr<TextFont>::Adopt(new TextFont()); // the count starts at one
}

TextFont::TextFont() {
    MakeFonts();
}

TextFont::~TextFont() = default;

uint32_t TextFont::Release() {
    if (m_nRefCount <= 0) {
        return 0;
    }
    if (--m_nRefCount > 0) {
        return uint32_t(m_nRefCount);
    }
    if (m_nBeginCount != 0) {
        AssertWithoutUnwinding("m_nBeginCount==0", kLineNoRelease);
    }
    delete this;
    return 0;
}

void TextFont::SetFace(std::u16string_view face, int32_t height) {
    if (m_nBeginCount != 0) {
        // Contexts still draw with the scratch image and fonts: they are kept.
        Assert("m_nBeginCount == 0", kAssertSource, kLineNoSetFace);
        return;
    }
    LOGFONTW font;
    font.height = std::clamp(height, 1, kMaxHeight);
    font.pitchAndFamily = 0;
    size_t n = std::min(face.size(), LOGFONTW::kFaceChars - 1);
    std::fill(std::begin(font.faceName), std::end(font.faceName), u'\0');
    std::copy_n(face.begin(), n, font.faceName);
    m_logFont = font;
    MakeFonts();
}

void TextFont::MakeFonts() {
    const int32_t h = std::clamp(m_logFont.height, 1, kMaxHeight);
    m_cache.Clear();
    m_pScratch.reset();
    m_pNormal = Font::Open(m_logFont.Face(), h);
    m_pLarge = Font::Open(m_logFont.Face(), h * 4);
    // Wide enough for a glyph half as wide again as it is tall, at four times the size.
    auto scratch = std::make_unique<DxImage>(8);
    if (scratch->Create((h + h / 2) * 4, h * 4)) {
        m_pScratch = std::move(scratch);
    }
}

std::u16string TextFont::GetFamilyName() const {
    return m_pNormal ? m_pNormal->FamilyName() : std::u16string();
}

Font* TextFont::FontFor(bool antialias) const {
    return antialias ? m_pLarge.get() : m_pNormal.get();
}

void TextFont::Begin(GlyphContext& ctx, DxSurface32* target, bool antialias) {
    if (ctx.begins++ == 0 && m_pScratch) {
        ctx.antialias = antialias;
        ctx.target = target;
        ctx.lastChar = 0;
        ctx.hdc = m_pScratch->GetDC();
        ctx.fontBefore = ctx.hdc->SelectFont(FontFor(antialias));
        ctx.hdc->SetOpaqueBackground(true);
        ctx.hdc->SetBackColour(kScratchBack);
        ctx.hdc->SetTextColour(kScratchText);
    }
    ++m_nBeginCount;
}

void TextFont::End(GlyphContext& ctx) {
    if (m_nBeginCount == 0) {
        Assert("m_nBeginCount", kAssertSource, kLineNoEnd);
        return;
    }
    --m_nBeginCount;
    if (ctx.begins > 0 && --ctx.begins == 0 && ctx.hdc) {
        ctx.hdc->SelectFont(ctx.fontBefore);
        m_pScratch->ReleaseDC();
        ctx.hdc = nullptr;
        ctx.fontBefore = nullptr;
        ctx.target = nullptr;
        ctx.lastChar = 0;
    }
}

int32_t TextFont::Measure(const GlyphContext& ctx, char32_t ch) {
    if (!ctx.hdc) {
        return m_pNormal ? m_pNormal->Advance(ch) : 0;
    }
    Font* font = FontFor(ctx.antialias);
    int32_t extent = font ? font->Advance(ch) : 0;
    return ctx.antialias ? extent / 4 : extent;
}

const GlyphCache::Glyph* TextFont::Rasterise(GlyphContext& ctx, char32_t ch, int32_t width,
                                             int32_t height) {
    // The scratch image is shared by every context of this font, so each drawing starts
    // from black and selects the font of its own mode.
    const BitmapView view = ctx.hdc->Bitmap();
    for (int32_t y = 0; y < view.height; ++y) {
        std::memset(view.Row(y), 0, size_t(view.width));
    }
    ctx.hdc->SelectFont(FontFor(ctx.antialias));
    ctx.hdc->DrawGlyph(0, 0, ch);
    ctx.lastChar = ch;

    GlyphCache::Glyph glyph;
    glyph.width = width;
    glyph.height = height;
    glyph.weights.assign(size_t(width) * size_t(height), 0);
    const int32_t scale = ctx.antialias ? 4 : 1;
    // Cells reaching past the scratch image read nothing there.
    const int32_t cols = std::min(width, view.width / scale);
    const int32_t rows = std::min(height, view.height / scale);
    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* out = glyph.weights.data() + size_t(y) * size_t(width);
        for (int32_t sy = 0; sy < scale; ++sy) {
            const uint8_t* in = view.Row(y * scale + sy);
            for (int32_t x = 0; x < cols; ++x) {
                uint32_t sum = 0;
                for (int32_t sx = 0; sx < scale; ++sx) {
                    sum += in[x * scale + sx];
                }
                out[x] = uint8_t(out[x] + sum);
            }
        }
        if (!ctx.antialias) {
            for (int32_t x = 0; x < cols; ++x) {
                out[x] = uint8_t(out[x] * kPlainWeightScale);
            }
        }
    }
    glyph.FindSpans();
    return m_cache.Insert(GlyphCache::Key{ch, width, height, ctx.antialias}, std::move(glyph));
}

void TextFont::RenderGlyph(GlyphContext& ctx, int32_t x, int32_t y, char32_t ch, uint32_t colour,
                           int32_t width, int32_t height, RECT& changed) {
    changed = RECT{};
    DxSurface32* target = ctx.target;
    if (!ctx.hdc || !target || !target->GetBits() || width <= 0 || height <= 0) {
        return;
    }
    const GlyphCache::Glyph* glyph =
        m_cache.Find(GlyphCache::Key{ch, width, height, ctx.antialias});
    if (!glyph) {
        glyph = Rasterise(ctx, ch, width, height);
    }
    const RECT whole{0, 0, target->GetWidth(), std::abs(target->GetHeight())};
    const RECT area =
        IntersectRects(RECT{x, y, SaturatedSum(x, width), SaturatedSum(y, height)}, whole);
    if (area.IsEmpty()) {
        return;
    }
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    for (int32_t py = area.top; py < area.bottom; ++py) {
        const auto [first, end] = glyph->spans[size_t(py - y)];
        const int32_t from = std::max(area.left, x + first);
        const int32_t to = std::min(area.right, x + end);
        if (from < to) {
            ComposeRow(target->GetPixelAddress(from, py), glyph->Row(py - y) + (from - x),
                       to - from, r, g, b, ctx.antialias);
        }
    }
    changed = area;
}

} // namespace velmor::DxDraw
