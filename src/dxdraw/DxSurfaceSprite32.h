// A sprite that is its own surface: drawing into it marks what the next frame redraws.
#pragma once

#include "dxdraw/DxSprite.h"
#include "dxdraw/DxSurface32.h"

namespace velmor::DxDraw {

class DxSurfaceSprite32 : public DxSprite, public DxSurface32 {
public:
    // A fully transparent surface of width × height, all of it marked dirty.
    DxSurfaceSprite32(int32_t width, int32_t height);

    // The sprite shows itself. It holds no reference to itself: that would keep it alive
    // for ever; its lifetime is the tree's or its references', as Release says.
    DxSurface32* GetSurface() const override { return const_cast<DxSurfaceSprite32*>(this); }

    // Dropping a reference that is not the last takes the sprite out of the tree; the
    // last one destroys the sprite.
    int32_t Release() override;
};

} // namespace velmor::DxDraw
