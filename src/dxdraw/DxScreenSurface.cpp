#include "dxdraw/DxScreenSurface.h"

#include "platform/Platform.h"

#include <cstdlib>
#include <utility>

namespace velmor::DxDraw {

DxScreenSurface::~DxScreenSurface() {
    // The children go before the back buffer they may still point at.
    while (ssView* child = GetLastChild()) {
        child->Detach();
        child->Destroy();
    }
    ReleaseBackBuffer();
}

void DxScreenSurface::ReleaseBackBuffer() {
    if (m_pBackBuffer) {
        if (HasPlatform()) {
            GetPlatform().ReleaseFramePixels();
        }
        m_pBackBuffer->ReleaseDC();
        m_pBackBuffer.Reset();
    }
}

bool DxScreenSurface::Create(int32_t width, int32_t height) {
    ReleaseBackBuffer();
    m_rcScreen = RECT{};
    ComPtr<DxSurface32> surface = CreateSurface(32);
    if (!surface || width <= 0 || height <= 0 || !surface->Create(width, height)) {
        return false;
    }
    m_pBackBuffer = std::move(surface);
    m_pBackBuffer->GetDC(); // held for the root's lifetime
    m_rcScreen = RECT{0, 0, width, height};
    return true;
}

ComPtr<DxSurface> DxScreenSurface::Snapshot() {
    return m_pBackBuffer ? m_pBackBuffer->Duplicate(DxSurface::kDuplicateCopy, nullptr) : nullptr;
}

void DxScreenSurface::AddDirty(const RECT& rect) {
    m_rcDirty = UnionRects(m_rcDirty, rect);
}

int DxScreenSurface::OnMessage(int type, MsgArg a, MsgArg b) {
    switch (type) {
    case view::kInvalidateRect:
        AddDirty(*FromArg<const RECT>(a));
        return 1;
    case view::kRepaint:
        Repaint(*FromArg<const RECT>(a));
        return 1;
    default:
        return DxDrawGroup::OnMessage(type, a, b);
    }
}

void DxScreenSurface::Draw(DrawContext& ctx) {
    if (m_nFrameSkipCount == 0) {
        if (ctx.seen) {
            DrawContext frame = ctx;
            frame.target = m_pBackBuffer.Get();
            Update(frame, frame.present);
            OnMessage(view::kEndFrame, 0, 0);
            m_rcDirty = RECT{};
        } else if (m_pBackBuffer) {
            // The views move on as if drawn; their changed areas wait in the dirty
            // rectangle for the next frame that is drawn.
            OnMessage(view::kCollect, ToArg(static_cast<ssView*>(this)), ToArg(&m_rcDirty));
            OnMessage(view::kEndFrame, 0, 0);
        }
    }
    if (m_nFrameSkipCount != 0) {
        --m_nFrameSkipCount;
    } else {
        m_nFrameSkipCount = m_nFrameSkip;
    }
}

void DxScreenSurface::Update(DrawContext& ctx, bool present) {
    if (!m_pBackBuffer) {
        return;
    }
    OnMessage(view::kCollect, ToArg(static_cast<ssView*>(this)), ToArg(&m_rcDirty));
    m_pBackBuffer->GetDC();
    RECT clip = IntersectRects(m_rcDirty, m_rcScreen);
    if (!clip.IsEmpty()) {
        ctx.target = m_pBackBuffer.Get();
        ctx.clip = clip;
        // A full-screen picture at the bottom overwrites the area anyway: clearing it
        // first would cost as much as drawing it.
        if (!DxDrawGroup::CoversOpaquely(clip)) {
            m_pBackBuffer->Fill(&clip, 0, 0);
        }
        DxDrawGroup::Draw(ctx);
        if (present) {
            Present(clip);
        }
    }
    m_pBackBuffer->ReleaseDC();
}

void DxScreenSurface::Present(const RECT& rect) {
    if (!HasPlatform() || m_pBackBuffer->GetHeight() == 0) {
        return;
    }
    const uint8_t* top = m_pBackBuffer->GetPixelAddress(0, 0);
    int pitch = std::abs(m_pBackBuffer->GetHeight()) > 1
                    ? int(m_pBackBuffer->GetPixelAddress(0, 1) - top)
                    : m_pBackBuffer->GetRowLength();
    GetPlatform().UploadFrame(top, pitch, rect);
}

void DxScreenSurface::Repaint(const RECT& rect) {
    // The pending changes stay: the next frame draws this area again.
    AddDirty(rect);
    DrawContext ctx;
    ctx.target = m_pBackBuffer.Get();
    Update(ctx, true);
}

} // namespace velmor::DxDraw
