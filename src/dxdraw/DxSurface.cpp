/*
 * Implements the rectangle helpers, a process-wide count of live surfaces, and reference counting
 * in which the last Release deletes the surface. Duplicate shares the surface, or builds a new one
 * through CreateSurface and fills it with Blt.
 */
#include "dxdraw/DxSurface.h"

#include "dxdraw/DxSurface32.h"

#include <algorithm>

namespace velmor::DxDraw {

namespace {
int32_t g_liveSurfaces = 0;
}

RECT IntersectRects(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // A disjoint pair yields an inverted rectangle: {0,0,10,10} and {20,0,30,10} give left 20 and
    // right 10, so the result is the default RECT.
    return r.IsEmpty() ? RECT{} : r;
}

RECT UnionRects(const RECT& a, const RECT& b) {
    if (a.IsEmpty()) {
        return b.IsEmpty() ? RECT{} : b;
    }
    if (b.IsEmpty()) {
        return a;
    }
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool ContainsRect(const RECT& outer, const RECT& inner) {
    return inner.IsEmpty() || (outer.left <= inner.left && outer.top <= inner.top &&
                               inner.right <= outer.right && inner.bottom <= outer.bottom);
}

DxSurface::DxSurface(int32_t bpp) : DxImage(bpp) {
    ++g_liveSurfaces;
}

DxSurface::~DxSurface() {
    --g_liveSurfaces;
}

int32_t DxSurface::LiveSurfaces() {
    return g_liveSurfaces;
}

bool DxSurface::Create(int32_t width, int32_t height) {
    // A negative height still gives a clip rectangle of its magnitude. For example, -480 gives a
    // bottom of 480, while the bitmap is made with the signed value.
    m_rcClip = RECT{0, 0, width, height < 0 ? -height : height};
    return DxImage::Create(width, height);
}

int32_t DxSurface::AddRef() {
    return ++m_nRefCount;
}

int32_t DxSurface::Release() {
    // Extra releases past zero are ignored, so the surface is never deleted twice.
    if (m_nRefCount <= 0) {
        return 0;
    }
    if (--m_nRefCount == 0) {
        delete this; // surfaces are made only by their factories
        return 0;
    }
    return m_nRefCount;
}

ComPtr<DxSurface> DxSurface::Duplicate(int kind, const RECT* rect) {
    if (kind == kDuplicateShare) {
        return ComPtr<DxSurface>::Share(this);
    }
    if (kind != kDuplicateEmpty && kind != kDuplicateCopy) {
        return nullptr;
    }
    ComPtr<DxSurface32> copy = CreateSurface(GetBpp());
    if (!copy) {
        return nullptr;
    }
    if (kind == kDuplicateEmpty) {
        if (!copy->Create(GetWidth(), GetHeight())) {
            return nullptr;
        }
        return copy;
    }
    // With no rectangle, the whole image is copied, using the height's magnitude as in Create.
    RECT area = rect ? *rect : RECT{0, 0, GetWidth(), GetHeight() < 0 ? -GetHeight() : GetHeight()};
    if (!copy->Create(area.Width(), area.Height())) {
        return nullptr;
    }
    copy->Blt(0, 0, this, &area, nullptr, nullptr);
    return copy;
}

} // namespace velmor::DxDraw
