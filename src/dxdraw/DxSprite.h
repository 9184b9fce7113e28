// A sprite: shows one cell of a 32-bit surface at its position, blended by its
// parameters. It holds a reference to the surface it shows, so the surface lives at least
// as long as the sprite shows it.
#pragma once

#include "dxdraw/BlendParams.h"
#include "dxdraw/DxDrawView.h"
#include "dxdraw/DxSurface32.h"
#include "dxdraw/SpriteCell.h"
#include "lib/ComPtr.h"

namespace velmor::DxDraw {

class DxSprite : public DxDrawView {
public:
    // With a cell, shows it; otherwise the whole surface (when there is one).
    explicit DxSprite(ComPtr<DxSurface32> surface = nullptr, const SpriteCell* cell = nullptr,
                      uint32_t blendFlags = 0);

    int OnMessage(int type, MsgArg a, MsgArg b) override;
    void Draw(DrawContext& ctx) override;
    void GetScreenRect(const Matrix4& matrix, RECT& rect) override;
    // A plain copy (blend flags 0) of a cell that lies wholly inside its surface's clip
    // rectangle covers where it lands.
    bool CoversOpaquely(const RECT& rect) const override;

    // Shows another surface, or none, and drops the reference to the one shown before.
    void SetSurface(ComPtr<DxSurface32> surface);
    // Copies `cell`, or with null shows the whole surface; 0 without a surface.
    int SetCell(const SpriteCell* cell);

    // The surface shown, or null; the sprite keeps its reference.
    virtual DxSurface32* GetSurface() const { return m_pSurface.Get(); }
    const SpriteCell& GetCell() const { return m_cell; }
    // Callers change flags and level here, then call Invalidate(16).
    BlendParams& Params() { return m_params; }

protected:
    void Collect(RECT& region) override;
    void EndFrame() override;
    int HitTest(const POINT& point, ssView** hit);
    // The part of `rect` (where the cell's source lands) that the surface changed.
    RECT ChangedPart(const RECT& rect) const;

    ComPtr<DxSurface32> m_pSurface;
    SpriteCell m_cell;
    BlendParams m_params;
};

// The cell showing all of `surface`.
SpriteCell WholeSurfaceCell(const DxSurface32& surface);

} // namespace velmor::DxDraw
