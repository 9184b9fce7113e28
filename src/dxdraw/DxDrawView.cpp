/*
 * Keeps, for each view, its change flags and the screen rectangles of the last and the current
 * frame. Each frame, kCollect adds the old and new rectangles of a changed view to the region and
 * recomputes the new one. Then kEndFrame makes the new rectangle the old one and clears the flags,
 * so collection must come before the end of the frame.
 */
#include "dxdraw/DxDrawView.h"

#include "dxdraw/DxSurface.h"
#include "dxdraw/ssGroup.h"

namespace velmor::DxDraw {

int DxDrawView::OnMessage(int type, MsgArg a, MsgArg b) {
    switch (type) {
    case view::kAttached:
        Invalidate(change::kShown);
        return 1;
    case view::kRemoving:
        // Where it was last drawn must be cleared by the next frame.
        if (GetParent() && !m_rcOld.IsEmpty()) {
            GetParent()->OnMessage(view::kInvalidateRect, ToArg(&m_rcOld), 0);
        }
        return 1;
    case view::kCollect:
        Collect(*FromArg<RECT>(b));
        return 1;
    case view::kEndFrame:
        EndFrame();
        return 1;
    case view::kInvalidate:
        Invalidate(uint32_t(a));
        return 1;
    default:
        return DrawView::OnMessage(type, a, b);
    }
}

void DxDrawView::SetFlags(uint16_t mask, bool on) {
    DrawView::SetFlags(mask, on);
    if (mask == view::kVisible) {
        Invalidate(change::kShown);
    }
}

void DxDrawView::SetPosition(const POINT& point) {
    DrawView::SetPosition(point);
    Invalidate(change::kMoved);
}

void DxDrawView::SetPosition(int x, int y) {
    DrawView::SetPosition(x, y);
    Invalidate(change::kMoved);
}

void DxDrawView::SetPosition(float x, float y) {
    DrawView::SetPosition(x, y);
    Invalidate(change::kMoved);
}

void DxDrawView::GetPositionRect(RECT& rect) {
    int32_t x = int32_t(m_position[0]), y = int32_t(m_position[1]);
    rect = RECT{x, y, x, y};
}

void DxDrawView::ComputeNewRect() {
    ResetTransformState();
    m_rcNew = RECT{};
    GetScreenRect(*m_pMatrix, m_rcNew);
}

void DxDrawView::Collect(RECT& region) {
    // Example: a view moved from one place to another adds both rectangles, so the area it left is
    // cleared and the area it reached is drawn. An unchanged view adds nothing but still refreshes
    // m_rcNew.
    if (m_dwChange && !m_rcOld.IsEmpty()) {
        region = UnionRects(region, m_rcOld);
    }
    ComputeNewRect();
    if (m_dwChange && !m_rcNew.IsEmpty()) {
        region = UnionRects(region, m_rcNew);
    }
}

void DxDrawView::EndFrame() {
    m_rcOld = m_rcNew;
    m_dwChange = 0;
}

} // namespace velmor::DxDraw
