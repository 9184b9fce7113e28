// A reference-counted image with a clip rectangle: the interface through which the view
// tree and the game draw into pictures. Drawing operations live in DxSurface32.
#pragma once

#include "dxdraw/BlendParams.h"
#include "dxdraw/DxImage.h"
#include "dxdraw/SpriteCell.h"
#include "lib/ComPtr.h"
#include "lib/WinTypes.h"

#include <cstdint>

namespace velmor::DxDraw {

struct TextState;

// A point as a pair of signed 16-bit coordinates (the polygon fills take these).
struct POINTS {
    int16_t x = 0;
    int16_t y = 0;
};

class DxSurface : public DxImage {
public:
    // Duplicate kinds.
    static constexpr int kDuplicateShare = 0; // the same surface, one more reference
    static constexpr int kDuplicateEmpty = 1; // a new zeroed surface of the same size
    static constexpr int kDuplicateCopy = 2;  // a new surface holding a copy of a rectangle

    explicit DxSurface(int32_t bpp);
    ~DxSurface() override;

    // Sets the clip rectangle to the whole image, then makes the bitmap.
    bool Create(int32_t width, int32_t height) override;

    // Reference counting for ComPtr, which is the only caller of Release.
    virtual int32_t AddRef();
    // At 0 the surface deletes itself; on a count already 0 nothing happens.
    virtual int32_t Release();
    // The duplicate of `kind`, or null for an unknown kind or a copy that cannot be made.
    virtual ComPtr<DxSurface> Duplicate(int kind, const RECT* rect);

    virtual int BltCell(int32_t x, int32_t y, DxSurface* src, const SpriteCell& cell,
                        const RECT* clip, const BlendParams* params) = 0;
    virtual int Blt(int32_t x, int32_t y, DxSurface* src, const RECT* srcRect, const RECT* clip,
                    const BlendParams* params) = 0;
    virtual void FillQuad(const POINTS* points, DxSurface* src, const POINTS* srcPoints,
                          const RECT* clip, const BlendParams* params) = 0;
    virtual void FillTriangle(const POINTS* points, DxSurface* src, const POINTS* srcPoints,
                              const RECT* clip, const BlendParams* params) = 0;
    virtual void StretchBlt(const RECT& dstRect, DxSurface* src, const RECT& srcRect) {
        (void)dstRect, (void)src, (void)srcRect;
    }
    virtual void FillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rgb,
                          uint32_t alpha) = 0;
    virtual void Fill(const RECT* rect, uint32_t rgb, uint32_t alpha) = 0;
    virtual void SetAlpha(const RECT* rect, uint32_t alpha) = 0;
    // Draws one character as the text state lays it out (see DxSurface32); a surface
    // that cannot take text draws nothing and returns 0.
    virtual int DrawChar(TextState* state, uint32_t ch) {
        (void)state, (void)ch;
        return 0;
    }

    const RECT& GetClipRect() const { return m_rcClip; }
    void SetClipRect(const RECT& rect) { m_rcClip = rect; }
    int32_t GetRefCount() const { return m_nRefCount; }

    // Surfaces alive in the process, for diagnostics.
    static int32_t LiveSurfaces();

protected:
    int32_t m_nRefCount = 1;
    RECT m_rcClip;
};

// Rectangle helpers shared by the surfaces and the view tree.
RECT IntersectRects(const RECT& a, const RECT& b);
// The bounding rectangle of both; an empty rectangle adds nothing.
RECT UnionRects(const RECT& a, const RECT& b);
// Whether `outer` contains all of `inner`; everything contains an empty rectangle.
bool ContainsRect(const RECT& outer, const RECT& inner);

} // namespace velmor::DxDraw
