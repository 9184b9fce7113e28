/*
 * Builds a sprite over its own cleared surface and shows all of it; the last Release calls
 * Destroy.
 */
#include "dxdraw/DxSurfaceSprite32.h"

namespace velmor::DxDraw {

DxSurfaceSprite32::DxSurfaceSprite32(int32_t width, int32_t height) {
    if (DxSurface32::Create(width, height)) {
        Fill(nullptr, 0, 0);
    }
    SetCell(nullptr);
    MarkDirty(nullptr);
}

int32_t DxSurfaceSprite32::Release() {
    if (m_nRefCount <= 0) {
        return 0;
    }
    // While other references remain, each release calls Remove first.
    if (m_nRefCount > 1) {
        Remove();
        return --m_nRefCount;
    }
    m_nRefCount = 0;
    Destroy();
    return 0;
}

} // namespace velmor::DxDraw
