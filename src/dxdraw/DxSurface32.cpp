#include "dxdraw/DxSurface32.h"

#include "dxdraw/BlendRoutines.h"
#include "dxdraw/TextState.h"
#include "misc/Debug.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace velmor::DxDraw {

namespace {

// The lines of the refused 16-bit surface and of text drawn without a font, in the
// engine's own numbering.
constexpr int kLineNo16Bit = 1253;
constexpr int kLineNoNoFont = 500;

using namespace blend;

RECT Bounds(const DxImage& image) {
    int32_t h = image.GetHeight();
    return RECT{0, 0, image.GetWidth(), h < 0 ? -h : h};
}

bool Is32(const DxSurface* s) {
    return s && s->GetBits() && s->GetBpp() == 32;
}

bool UsesRule(uint32_t index) {
    return (index & 15) == 5 || (index & 15) == 6;
}

// The record the routines see: the caller's (or zeros), the mask colour made ready, the
// polygon bit cleared and the level held inside the range of its operation, so that no
// level can index past a table.
BlendParams PrepareParams(const BlendParams* params) {
    BlendParams p = params ? *params : BlendParams{};
    p.colour |= 0xFF000000u;
    if (!(p.flags & kColourMask)) {
        p.colour = 0xFFFFFFFFu;
    }
    p.flags &= ~kPolygon;
    uint32_t op = p.flags & kOperationMask;
    int16_t top = (op == kBrightness || op == kRuleWipe) ? 512 : 256;
    p.level = std::clamp<int16_t>(p.level, 0, top);
    return p;
}

// Moves `corner` by as much as `from` was cut down to `to`.
void FollowCut(const RECT& from, const RECT& to, int64_t& x, int64_t& y) {
    x += to.left - from.left;
    y += to.top - from.top;
}

RECT ClampRect(int64_t l, int64_t t, int64_t r, int64_t b, const RECT& within) {
    RECT out{int32_t(std::clamp<int64_t>(l, within.left, within.right)),
             int32_t(std::clamp<int64_t>(t, within.top, within.bottom)),
             int32_t(std::clamp<int64_t>(r, within.left, within.right)),
             int32_t(std::clamp<int64_t>(b, within.top, within.bottom))};
    return out.IsEmpty() ? RECT{} : out;
}

// One pass of the resampling: columns (`horizontal`) or rows of `in` to the size of
// `out`. Enlarging repeats the nearest source line to the left or above; reducing takes
// the truncated mean of the source lines that fall on each output line, T included.
void Resample(const DxSurface32& in, DxSurface32& out, bool horizontal) {
    int64_t sn = horizontal ? in.GetWidth() : Bounds(in).bottom;
    int64_t dn = horizontal ? out.GetWidth() : Bounds(out).bottom;
    int32_t across = horizontal ? Bounds(out).bottom : out.GetWidth();
    for (int64_t i = 0; i < dn; ++i) {
        int64_t first = i * sn / dn;
        int64_t last = sn < dn ? first + 1 : (i + 1) * sn / dn;
        for (int32_t j = 0; j < across; ++j) {
            uint32_t sum[4] = {};
            for (int64_t k = first; k < last; ++k) {
                const uint8_t* px = horizontal ? in.GetPixelAddress(int32_t(k), j)
                                               : in.GetPixelAddress(j, int32_t(k));
                for (int c = 0; c < 4; ++c) {
                    sum[c] += px[c];
                }
            }
            uint8_t* o = horizontal ? out.GetPixelAddress(int32_t(i), j)
                                    : out.GetPixelAddress(j, int32_t(i));
            for (int c = 0; c < 4; ++c) {
                o[c] = uint8_t(sum[c] / uint32_t(last - first));
            }
        }
    }
}

ComPtr<DxSurface32> ResampledCopy(const DxSurface32& in, int32_t width, int32_t height,
                                  bool horizontal) {
    ComPtr<DxSurface32> out = CreateSurface(32);
    if (!out->Create(width, height)) {
        return nullptr;
    }
    Resample(in, *out, horizontal);
    return out;
}

// Twice the signed area of the triangle (a, b, p); points are given doubled so that
// pixel centres fall on whole numbers.
int64_t Edge(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// With pair arithmetic the pair routine takes the even part of each row and the single
// routine an odd last column; without it the single routine takes everything.
void RunRoutines(BlendRoutine pair, BlendRoutine single, uint8_t* d, const uint8_t* s,
                 const uint8_t* r, int32_t w, const BlendParams* p, ptrdiff_t dp, ptrdiff_t sp,
                 ptrdiff_t rp, int32_t h) {
    if (!pair) {
        single(d, s, r, w, p, dp, sp, rp, h);
        return;
    }
    int32_t even = w & ~1;
    if (even) {
        pair(d, s, r, even, p, dp, sp, rp, h);
    }
    if ((w & 1) && single) {
        single(d + 4 * even, s + 4 * even, r ? r + 4 * even : nullptr, 1, p, dp, sp, rp, h);
    }
}

} // namespace

ComPtr<DxSurface32> CreateSurface(int32_t bpp) {
    if (bpp == 16) {
        Assert("bpp != 16", "dxdraw/dxsurface", kLineNo16Bit);
        return nullptr;
    }
    if (bpp != 32) {
        return nullptr;
    }
    return ComPtr<DxSurface32>::Adopt(new DxSurface32()); // the count starts at one
}

void DxSurface32::MarkDirty(const RECT* rect) {
    if (!rect) {
        m_rcDirty = Bounds(*this);
        return;
    }
    m_rcDirty = UnionRects(m_rcDirty, IntersectRects(*rect, m_rcClip));
}

void DxSurface32::FillMasked(const RECT& rect, uint32_t pixel, uint32_t keepMask) {
    // The bounds are read once: the pixel stores could alias the rectangle's fields, and
    // reading them again per pixel keeps the compiler from vectorising the loops.
    const int32_t left = rect.left, top = rect.top, bottom = rect.bottom;
    const size_t width = static_cast<size_t>(rect.Width());
    for (int32_t y = top; y < bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(GetPixelAddress(left, y));
        if (keepMask == 0) {
            std::fill_n(row, width, pixel);
            continue;
        }
        for (size_t x = 0; x < width; ++x) {
            row[x] = (row[x] & keepMask) | pixel;
        }
    }
}

void DxSurface32::FillArea(const RECT* rect, uint32_t pixel, uint32_t keepMask) {
    if (!GetBits() || (rect && rect->IsEmpty())) {
        return;
    }
    RECT area =
        IntersectRects(IntersectRects(rect ? *rect : Bounds(*this), m_rcClip), Bounds(*this));
    if (!area.IsEmpty()) {
        FillMasked(area, pixel, keepMask);
    }
    MarkDirty(rect);
}

void DxSurface32::Fill(const RECT* rect, uint32_t rgb, uint32_t alpha) {
    FillArea(rect, (rgb & 0x00FFFFFFu) | (uint32_t(255 - (alpha & 0xFF)) << 24), 0);
}

void DxSurface32::FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb,
                           uint32_t alpha) {
    RECT r{x, y, int32_t(int64_t(x) + width), int32_t(int64_t(y) + height)};
    Fill(&r, rgb, alpha);
}

void DxSurface32::SetAlpha(const RECT* rect, uint32_t alpha) {
    FillArea(rect, uint32_t(255 - (alpha & 0xFF)) << 24, 0x00FFFFFFu);
}

int DxSurface32::BltCell(int32_t x, int32_t y, DxSurface* src, const SpriteCell& cell,
                         const RECT* clip, const BlendParams* params) {
    return Blt(x - cell.anchorX, y - cell.anchorY, src, &cell.source, clip, params);
}

int DxSurface32::Blt(int32_t x, int32_t y, DxSurface* src, const RECT* srcRect, const RECT* clip,
                     const BlendParams* params) {
    if (!Is32(src) || !GetBits()) {
        return 0;
    }
    RECT srcClip = IntersectRects(src->GetClipRect(), Bounds(*src));
    RECT wanted = srcRect ? *srcRect : src->GetClipRect();
    RECT from = IntersectRects(wanted, srcClip);
    if (from.IsEmpty()) {
        return 0;
    }
    int64_t cx = x, cy = y;
    FollowCut(wanted, from, cx, cy);

    BlendParams p = PrepareParams(params);
    uint32_t index = p.flags & kIndexMask;
    if (index == kOpacity && !(p.flags & kNoShortcut)) {
        if (p.level == 0) {
            return 1;
        }
        if (p.level == 256) {
            index = blend::kCopy; // an opaque copy, or a copy through the source's alpha
        }
    }
    const DxSurface32* rule = UsesRule(index) ? p.rule : nullptr;
    if (UsesRule(index)) {
        // The rule image lies under the source: only the part of the source it covers
        // can be drawn.
        if (!Is32(rule)) {
            return 0;
        }
        RECT covered = IntersectRects(from, Bounds(*rule));
        if (covered.IsEmpty()) {
            return 1;
        }
        FollowCut(from, covered, cx, cy);
        from = covered;
    }
    RECT limit = IntersectRects(clip ? *clip : m_rcClip, Bounds(*this));
    RECT dest = ClampRect(cx, cy, cx + from.Width(), cy + from.Height(), limit);
    if (dest.IsEmpty()) {
        return 1;
    }
    bool sourceAlpha = (p.flags & kSourceAlpha) != 0;
    BlendRoutine pair = PairRoutine(index, sourceAlpha);
    BlendRoutine single = SingleRoutine(index, sourceAlpha);
    if (!pair && !single) {
        return 0;
    }
    int32_t sx = int32_t(dest.left - cx + from.left), sy = int32_t(dest.top - cy + from.top);
    uint8_t* d = GetPixelAddress(dest.left, dest.top);
    const uint8_t* s = src->GetPixelAddress(sx, sy);
    const uint8_t* r = rule ? rule->GetPixelAddress(sx, sy) : nullptr;
    ptrdiff_t dp = GetPitch(), sp = src->GetPitch(), rp = rule ? rule->GetPitch() : 0;
    RunRoutines(pair, single, d, s, r, dest.Width(), &p, dp, sp, rp, dest.Height());
    MarkDirty(&dest);
    return 1;
}

void DxSurface32::StretchBlt(const RECT& dstRect, DxSurface* src, const RECT& srcRect) {
    int32_t dw = dstRect.Width(), dh = dstRect.Height();
    int32_t sw = srcRect.Width(), sh = srcRect.Height();
    if (!Is32(src) || dw < 1 || dh < 1 || sw < 1 || sh < 1) {
        return;
    }
    // The plain copy first: resampling then reads only inside it, wherever srcRect lies.
    // A copy is always made by CreateSurface, so it is a DxSurface32.
    ComPtr<DxSurface> plain = src->Duplicate(kDuplicateCopy, &srcRect);
    auto copy = ComPtr<DxSurface32>::Adopt(static_cast<DxSurface32*>(plain.Detach()));
    if (!copy) {
        return;
    }
    ComPtr<DxSurface32> wide = sw == dw ? copy : ResampledCopy(*copy, dw, sh, true);
    if (!wide) {
        return;
    }
    ComPtr<DxSurface32> done = sh == dh ? wide : ResampledCopy(*wide, dw, dh, false);
    if (done) {
        Blt(dstRect.left, dstRect.top, done.Get(), nullptr, nullptr, nullptr);
    }
}

void DxSurface32::FillQuad(const POINTS* points, DxSurface* src, const POINTS* srcPoints,
                           const RECT* clip, const BlendParams* params) {
    if (!points || !srcPoints) {
        return;
    }
    const POINTS a[3] = {points[0], points[1], points[2]},
                 sa[3] = {srcPoints[0], srcPoints[1], srcPoints[2]};
    const POINTS b[3] = {points[0], points[2], points[3]},
                 sb[3] = {srcPoints[0], srcPoints[2], srcPoints[3]};
    FillTriangle(a, src, sa, clip, params);
    FillTriangle(b, src, sb, clip, params);
}

void DxSurface32::FillTriangle(const POINTS* points, DxSurface* src, const POINTS* srcPoints,
                               const RECT* clip, const BlendParams* params) {
    if (!points || !srcPoints || !Is32(src) || !GetBits()) {
        return;
    }
    BlendParams p = PrepareParams(params);
    uint32_t index = p.flags & kIndexMask;
    BlendRoutine single = SingleRoutine(index, (p.flags & kSourceAlpha) != 0);
    const DxSurface32* rule = UsesRule(index) ? p.rule : nullptr;
    if (!single || (UsesRule(index) && !Is32(rule))) {
        return;
    }
    RECT box{std::min({points[0].x, points[1].x, points[2].x}),
             std::min({points[0].y, points[1].y, points[2].y}),
             std::max({points[0].x, points[1].x, points[2].x}) + 1,
             std::max({points[0].y, points[1].y, points[2].y}) + 1};
    RECT area = IntersectRects(IntersectRects(box, clip ? *clip : m_rcClip), Bounds(*this));
    RECT srcArea = IntersectRects(Bounds(*src), rule ? Bounds(*rule) : Bounds(*src));
    int64_t v[6], s[6];
    for (int i = 0; i < 3; ++i) {
        v[2 * i] = int64_t(points[i].x) * 2 + 1, v[2 * i + 1] = int64_t(points[i].y) * 2 + 1;
        s[2 * i] = srcPoints[i].x, s[2 * i + 1] = srcPoints[i].y;
    }
    int64_t whole = Edge(v[0], v[1], v[2], v[3], v[4], v[5]);
    if (whole == 0 || area.IsEmpty()) {
        return;
    }
    ptrdiff_t dp = GetPitch(), sp = src->GetPitch(), rp = rule ? rule->GetPitch() : 0;
    for (int32_t y = area.top; y < area.bottom; ++y) {
        for (int32_t x = area.left; x < area.right; ++x) {
            int64_t px = int64_t(x) * 2 + 1, py = int64_t(y) * 2 + 1;
            int64_t w0 = Edge(v[2], v[3], v[4], v[5], px, py);
            int64_t w1 = Edge(v[4], v[5], v[0], v[1], px, py);
            int64_t w2 = Edge(v[0], v[1], v[2], v[3], px, py);
            bool inside =
                whole > 0 ? (w0 >= 0 && w1 >= 0 && w2 >= 0) : (w0 <= 0 && w1 <= 0 && w2 <= 0);
            if (!inside) {
                continue;
            }
            int64_t tx = (w0 * s[0] + w1 * s[2] + w2 * s[4]) / whole;
            int64_t ty = (w0 * s[1] + w1 * s[3] + w2 * s[5]) / whole;
            if (tx < srcArea.left || tx >= srcArea.right || ty < srcArea.top ||
                ty >= srcArea.bottom) {
                continue;
            }
            const uint8_t* r = rule ? rule->GetPixelAddress(int32_t(tx), int32_t(ty)) : nullptr;
            single(GetPixelAddress(x, y), src->GetPixelAddress(int32_t(tx), int32_t(ty)), r, 1, &p,
                   dp, sp, rp, 1);
        }
    }
    MarkDirty(&box);
}

namespace {

constexpr uint32_t kLineFeed = 10;

// Where a pass draws the glyph, from the character's top-left corner.
struct Offset {
    int32_t dx;
    int32_t dy;
};
constexpr Offset kAtCorner[] = {{0, 0}};
constexpr Offset kShadowPlace[] = {{1, 1}};
constexpr Offset kShadowBold[] = {{2, 1}};
// An outlined character's shadow fills the block its outline covers, one pixel lower
// and to the right.
constexpr Offset kShadowOutline[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1},
                                     {2, 1}, {0, 2}, {1, 2}, {2, 2}};
constexpr Offset kShadowOutlineBold[] = {{3, 0}, {3, 1}, {3, 2}};
constexpr Offset kOutlineRing[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                   {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
constexpr Offset kOutlineBold[] = {{2, -1}, {2, 0}, {2, 1}};
constexpr Offset kBoldPlace[] = {{1, 0}};

// Draws the shadow, then the outline, then the fill, each at every place of its pass.
void RenderPasses(TextState& s, char32_t ch, int32_t x0, int32_t y0, SIZE size) {
    TextFont& font = *s.font;
    const bool bold = (s.flags & text::kBold) != 0;
    const bool outline = (s.flags & (text::kOutline | text::kOutlineOnly)) != 0;
    auto pass = [&](std::span<const Offset> places, uint32_t colour) {
        for (const Offset& o : places) {
            RECT changed;
            font.RenderGlyph(s.glyph, x0 + o.dx, y0 + o.dy, ch, colour, size.cx, size.cy, changed);
        }
    };
    if (s.flags & text::kShadow) {
        pass(kShadowPlace, s.shadowColour);
        if (outline) {
            pass(kShadowOutline, s.shadowColour);
            if (bold) {
                pass(kShadowOutlineBold, s.shadowColour);
            }
        } else if (bold) {
            pass(kShadowBold, s.shadowColour);
        }
    }
    if (outline) {
        pass(kOutlineRing, s.outlineColour);
        if (bold) {
            pass(kOutlineBold, s.outlineColour);
        }
    }
    if (!(s.flags & text::kOutlineOnly)) {
        pass(kAtCorner, s.colour);
        if (bold) {
            pass(kBoldPlace, s.colour);
        }
    }
}

// The surface's drawing context, attached for the life of a scope.
class AttachedContext {
public:
    explicit AttachedContext(DxImage& image) : m_image(image), m_pDC(image.GetDC()) {}
    ~AttachedContext() {
        if (m_pDC) {
            m_image.ReleaseDC();
        }
    }
    AttachedContext(const AttachedContext&) = delete;
    AttachedContext& operator=(const AttachedContext&) = delete;
    DeviceContext* Get() const { return m_pDC; }

private:
    DxImage& m_image;
    DeviceContext* m_pDC;
};

} // namespace

int DxSurface32::DrawChar(TextState* state, uint32_t ch) {
    if (!state) {
        return 0;
    }
    if (state->Notify(this, text::kEventBefore, ch) == 1) {
        return 1;
    }
    if (!state->font) {
        Assert("pData->pFont", "dxdraw/dxsurface", kLineNoNoFont);
        return 0;
    }
    TextStateScope begun(*state, this);
    const SIZE glyph = state->CharSize(ch);
    WrapAndScroll(*state, ch, glyph.cx + state->charSpacing, glyph.cy + state->lineSpacing);
    return DrawGlyph(*state, ch, glyph);
}

void DxSurface32::WrapAndScroll(TextState& s, uint32_t ch, int32_t width, int32_t height) {
    const RECT rect = s.textRect;
    // A line feed takes no room on the line, and a character wider than a whole line
    // stays where the line starts instead of leaving an empty line above it.
    if (ch != kLineFeed && s.x > 0 && rect.Width() < s.x + width + s.keepWidth) {
        s.y += height;
        s.x = 0;
        s.Notify(this, text::kEventWrapped, ch);
    }
    if (rect.Height() < height + s.y - s.lineSpacing) {
        if (s.Notify(this, text::kEventScroll, ch) == 0 && GetBits()) {
            AttachedContext dc(*this);
            dc.Get()->Scroll(rect, 0, -height);
        }
        s.y -= height;
        RECT strip{rect.left, std::max(rect.top, rect.bottom - height), rect.right, rect.bottom};
        Fill(&strip, 0, 0);
        MarkDirty(&rect);
    }
}

int DxSurface32::DrawGlyph(TextState& s, uint32_t ch, SIZE size) {
    if (!GetBits()) {
        return 0;
    }
    AttachedContext dc(*this);
    if (ch == kLineFeed) {
        s.x = 0;
        s.y += size.cy + s.lineSpacing;
        s.Notify(this, text::kEventLineFeed, ch);
        return 1;
    }
    const int32_t x0 = s.textRect.left + s.x, y0 = s.textRect.top + s.y;
    {
        TextStateScope begun(s, this);
        RenderPasses(s, ch, x0, y0, size);
    }
    s.x += size.cx + s.charSpacing;
    const int32_t bold = (s.flags & text::kBold) ? 1 : 0;
    const int32_t shadow = (s.flags & text::kShadow) ? 1 : 0;
    const int32_t ring = (s.flags & (text::kOutline | text::kOutlineOnly)) ? 1 : 0;
    RECT changed{x0 - ring, y0 - ring, x0 + size.cx + bold + shadow + ring,
                 y0 + size.cy + shadow + ring};
    MarkDirty(&changed);
    s.Notify(this, text::kEventDrawn, ch);
    return 1;
}

} // namespace velmor::DxDraw
