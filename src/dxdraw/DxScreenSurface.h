// The root of the view tree: owns the back buffer, collects the changed area of each
// frame, redraws only that area and presents it; can skip frames.
#pragma once

#include "dxdraw/DrawContext.h"
#include "dxdraw/DxDrawGroup.h"
#include "dxdraw/DxSurface32.h"
#include "lib/ComPtr.h"

namespace velmor::DxDraw {

class DxScreenSurface : public DxDrawGroup {
public:
    DxScreenSurface() = default;
    ~DxScreenSurface() override;

    int OnMessage(int type, MsgArg a, MsgArg b) override;
    // One frame: draws the collected changes unless this frame is skipped; a frame
    // nobody sees (ctx.seen false) only collects them, for the next frame drawn.
    void Draw(DrawContext& ctx) override;

    // Makes the back buffer of width × height; false when it cannot be made.
    virtual bool Create(int32_t width, int32_t height);
    // A copy of the whole back buffer, or null.
    virtual ComPtr<DxSurface> Snapshot();
    // Redraws the dirty area into the back buffer and, with `present`, shows it.
    void Update(DrawContext& ctx, bool present);

    // 0 draws every frame, n one frame in n + 1; the count starts over.
    void SetFrameSkip(int32_t frames) { m_nFrameSkip = m_nFrameSkipCount = frames; }
    int32_t GetFrameSkip() const { return m_nFrameSkip; }
    int32_t GetFrameSkipCount() const { return m_nFrameSkipCount; }
    const RECT& GetDirtyRegion() const { return m_rcDirty; }
    void AddDirty(const RECT& rect);
    // The back buffer the root holds, or null; the root keeps its reference.
    DxSurface32* GetBackBuffer() const { return m_pBackBuffer.Get(); }

private:
    void Repaint(const RECT& rect);
    void Present(const RECT& rect);
    void ReleaseBackBuffer();

    ComPtr<DxSurface32> m_pBackBuffer;
    RECT m_rcScreen;
    RECT m_rcDirty;
    int32_t m_nFrameSkip = 0;
    int32_t m_nFrameSkipCount = 0;
};

} // namespace velmor::DxDraw
