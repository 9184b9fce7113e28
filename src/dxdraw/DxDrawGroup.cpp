/*
 * Relays a frame's draw messages through a group of views. Collection of changed areas runs under
 * the group's transform, while the end of a frame and invalidations go straight to the children. A
 * rectangle to invalidate goes to the parent. Drawing uses the same transform, and a change of
 * visibility or position invalidates every child.
 */
#include "dxdraw/DxDrawGroup.h"

#include "dxdraw/DxDrawView.h"

namespace velmor::DxDraw {

int DxDrawGroup::OnMessage(int type, MsgArg a, MsgArg b) {
    switch (type) {
    case view::kCollect:
        // Hidden groups collect too: their children's old areas must be cleared.
        SendTransformed(type, a, b);
        return 1;
    case view::kEndFrame:
    case view::kInvalidate:
        SendToChildren(type, a, b);
        return 1;
    // The rectangle goes up to the parent, not down; a parent that is a DxDrawGroup hands it up
    // again.
    case view::kInvalidateRect:
        if (GetParent()) {
            GetParent()->OnMessage(type, a, b);
        }
        return 1;
    default:
        return DrawGroup::OnMessage(type, a, b);
    }
}

void DxDrawGroup::SendTransformed(int type, MsgArg a, MsgArg b) {
    // These are the same steps as Draw, so children work out their screen areas under the matrix
    // they are drawn with.
    ResetTransformState();
    MatrixScope scope;
    ApplyTransform(*m_pMatrix);
    SendToChildren(type, a, b);
}

void DxDrawGroup::Draw(DrawContext& ctx) {
    if (!IsVisible()) {
        return;
    }
    ResetTransformState();
    MatrixScope scope;
    ApplyTransform(*m_pMatrix);
    for (ssView* child : Children()) {
        child->Draw(ctx);
    }
}

bool DxDrawGroup::CoversOpaquely(const RECT& rect) const {
    const ssView* bottom = GetFirstChild(); // drawn first
    return IsVisible() && bottom && bottom->CoversOpaquely(rect);
}

void DxDrawGroup::SetFlags(uint16_t mask, bool on) {
    DrawGroup::SetFlags(mask, on);
    // Only a mask of exactly kVisible counts; a mask with other bits as well invalidates nothing.
    if (mask == view::kVisible) {
        SendToChildren(view::kInvalidate, change::kShown, 0);
    }
}

void DxDrawGroup::SetPosition(const POINT& point) {
    DrawGroup::SetPosition(point);
    OnMessage(view::kInvalidate, change::kMoved, 0);
}

void DxDrawGroup::SetPosition(int x, int y) {
    DrawGroup::SetPosition(x, y);
    OnMessage(view::kInvalidate, change::kMoved, 0);
}

void DxDrawGroup::SetPosition(float x, float y) {
    DrawGroup::SetPosition(x, y);
    OnMessage(view::kInvalidate, change::kMoved, 0);
}

} // namespace velmor::DxDraw
