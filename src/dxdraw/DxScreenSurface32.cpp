/*
 * Supplies the 32-bit root's back buffer as a new 32-bit surface.
 */
#include "dxdraw/DxScreenSurface32.h"

#include "dxdraw/DxSurface32.h"

namespace velmor::DxDraw {

DxSurface32* DxScreenSurface32::MakeBackBuffer() {
    return CreateSurface(32);
}

} // namespace velmor::DxDraw
