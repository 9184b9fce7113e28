// A drawable leaf: remembers where it was drawn and what changed since, so the root
// redraws only the changed area.
#pragma once

#include "dxdraw/DrawView.h"
#include "lib/WinTypes.h"

namespace velmor::DxDraw {

namespace change {
constexpr uint32_t kMoved = 1;
constexpr uint32_t kContent = 8; // the surface's pixels changed
constexpr uint32_t kShown = 16;  // shown, hidden or replaced
} // namespace change

class DxDrawView : public DrawView {
public:
    int OnMessage(int type, MsgArg a, MsgArg b) override;
    void SetFlags(uint16_t mask, bool on) override;
    void SetPosition(const POINT& point) override;
    void SetPosition(int x, int y) override;
    void SetPosition(float x, float y) override;

    // The empty rectangle at the truncated position.
    virtual void GetPositionRect(RECT& rect);
    // Where the view lands on screen under `matrix`; nothing for a plain view.
    virtual void GetScreenRect(const Matrix4& matrix, RECT& rect) { (void)matrix, (void)rect; }
    virtual void Invalidate(uint32_t flags) { m_dwChange |= flags; }

    uint32_t GetChangeFlags() const { return m_dwChange; }
    const RECT& GetOldRect() const { return m_rcOld; }
    const RECT& GetNewRect() const { return m_rcNew; }

protected:
    // Adds the old and new rectangles to `region` when something changed.
    virtual void Collect(RECT& region);
    virtual void EndFrame();
    void ComputeNewRect();

    uint32_t m_dwChange = 0;
    RECT m_rcOld;
    RECT m_rcNew;
};

} // namespace velmor::DxDraw
