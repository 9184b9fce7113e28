// A sprite: shows one cell of a 32-bit surface at its position, blended by its
// parameters.
#pragma once

#include "dxdraw/BlendParams.h"
#include "dxdraw/DxDrawView.h"
#include "dxdraw/SpriteCell.h"

namespace velmor::DxDraw {

class DxSurface32;

class DxSprite : public DxDrawView {
public:
    // With a cell, shows it; otherwise the whole surface (when there is one).
    explicit DxSprite(DxSurface32* surface = nullptr, const SpriteCell* cell = nullptr,
                      uint32_t blendFlags = 0);
    ~DxSprite() override;

    int OnMessage(int type, MsgArg a, MsgArg b) override;
    void Draw(DrawContext& ctx) override;
    void GetScreenRect(const Matrix4& matrix, RECT& rect) override;
    // A plain copy (blend flags 0) of a cell that lies wholly inside its surface's clip
    // rectangle covers where it lands.
    bool CoversOpaquely(const RECT& rect) const override;

    // Shows another surface (not owned), releasing the old one if it was owned.
    void SetSurface(DxSurface32* surface);
    // Copies `cell`, or with null shows the whole surface; 0 without a surface.
    int SetCell(const SpriteCell* cell);
    // The sprite releases the surface when it is replaced or the sprite goes.
    void SetOwnsSurface(bool owns) { m_nOwnsSurface = owns ? 1 : 0; }

    DxSurface32* GetSurface() const { return m_pSurface; }
    const SpriteCell& GetCell() const { return m_cell; }
    // Callers change flags and level here, then call Invalidate(16).
    BlendParams& Params() { return m_params; }

protected:
    void Collect(RECT& region) override;
    void EndFrame() override;
    int HitTest(const POINT& point, ssView** hit);
    void ReleaseSurface();
    // The part of `rect` (where the cell's source lands) that the surface changed.
    RECT ChangedPart(const RECT& rect) const;

    DxSurface32* m_pSurface = nullptr;
    SpriteCell m_cell;
    int32_t m_nOwnsSurface = 0;
    BlendParams m_params;
};

// The cell showing all of `surface`.
SpriteCell WholeSurfaceCell(const DxSurface32& surface);

} // namespace velmor::DxDraw
