// The 32-bit surface: B, G, R, T pixels with a dirty rectangle and every drawing
// operation of the engine.
#pragma once

#include "dxdraw/DxSurface.h"

namespace velmor::DxDraw {

class DxSurface32 : public DxSurface {
public:
    DxSurface32() : DxSurface(32) {}

    int BltCell(int32_t x, int32_t y, DxSurface* src, const SpriteCell& cell, const RECT* clip,
                const BlendParams* params) override;
    // Combines `srcRect` of `src` (its clip rectangle when null) into this surface with
    // its top-left corner at (x, y). Returns 0 for a null source, a rectangle outside the
    // source, or an operation without a routine; 1 otherwise.
    int Blt(int32_t x, int32_t y, DxSurface* src, const RECT* srcRect, const RECT* clip,
            const BlendParams* params) override;
    void FillQuad(const POINTS* points, DxSurface* src, const POINTS* srcPoints, const RECT* clip,
                  const BlendParams* params) override;
    void FillTriangle(const POINTS* points, DxSurface* src, const POINTS* srcPoints,
                      const RECT* clip, const BlendParams* params) override;
    void StretchBlt(const RECT& dstRect, DxSurface* src, const RECT& srcRect) override;
    void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb,
                  uint32_t alpha) override;
    void Fill(const RECT* rect, uint32_t rgb, uint32_t alpha) override;
    void SetAlpha(const RECT* rect, uint32_t alpha) override;
    // Lays `ch` into the state's text rectangle at its cursor and draws it with its
    // font, colours and style, moving the cursor on: a character that does not fit the
    // line goes to the next, one below the last line scrolls the text up a line and
    // clears the bottom strip to transparent, and a line feed (10) only moves the
    // cursor. The state's callback hears of each step (TextState.h). Returns 1 when the
    // character was drawn or handled, 0 when the surface has no bitmap to draw into.
    int DrawChar(TextState* state, uint32_t ch) override;

    // With a rectangle: dirty grows by the part of it inside the clip rectangle. With
    // null: dirty becomes the whole surface.
    void MarkDirty(const RECT* rect);
    const RECT& GetDirtyRect() const { return m_rcDirty; }
    void ResetDirty() { m_rcDirty = RECT{}; }

private:
    // Writes `pixel` under `keepMask` into every pixel of `rect` (already clipped).
    void FillMasked(const RECT& rect, uint32_t pixel, uint32_t keepMask);
    void FillArea(const RECT* rect, uint32_t pixel, uint32_t keepMask);
    void FillPolygon(const POINTS* points, int count, DxSurface* src, const POINTS* srcPoints,
                     const RECT* clip, const BlendParams* params);
    // The steps of DrawChar: moving to the next line and scrolling before a character
    // of the cell width × height, then drawing the glyph of `size` at the cursor.
    void WrapAndScroll(TextState& state, uint32_t ch, int32_t width, int32_t height);
    int DrawGlyph(TextState& state, uint32_t ch, SIZE size);

    RECT m_rcDirty;
};

// Makes an empty surface (no bitmap yet) of `bpp` bits: 32 is the only depth; 16 is a
// programming error and asserts; any other depth gives null.
ComPtr<DxSurface32> CreateSurface(int32_t bpp);

} // namespace velmor::DxDraw
