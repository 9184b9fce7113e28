/*
 * Routes messages for a transformed group and walks its children for ticks and hit tests.
 */
#include "dxdraw/DrawGroup.h"

#include <cmath>

namespace velmor {

int DrawGroup::OnMessage(int type, MsgArg a, MsgArg b) {
    switch (type) {
    case view::kCount:
        return ssGroup::OnMessage(type, a, b);
    case view::kHitTest:
        return HitTest(*FromArg<POINT>(a), FromArg<ssView*>(b));
    default:
        return DrawView::OnMessage(type, a, b);
    }
}

void DrawGroup::Tick() {
    DrawView::Tick();
    for (ssView* child : Children()) {
        child->Tick();
    }
}

int DrawGroup::HitTest(POINT& point, ssView** hit) {
    if (!IsVisible()) {
        return 0;
    }
    int dx = int(m_position[0]), dy = int(m_position[1]);
    point.x -= dx, point.y -= dy;
    std::vector<ssView*> children = Children();
    // Asks children from last to first and stops at the first one after which *hit is set. The
    // point is restored afterwards, so the caller sees it unchanged.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->OnMessage(view::kHitTest, ToArg(&point), ToArg(hit));
        if (*hit) {
            break;
        }
    }
    point.x += dx, point.y += dy;
    return *hit ? 1 : 0;
}

void DrawGroup::GetBounds(RECT& rect) {
    POINT origin = ScreenOrigin();
    Matrix4* matrix = nullptr;
    TransformParams parent;
    if (GetParent()) {
        GetParent()->OnMessage(view::kGetMatrix, ToArg(&matrix), ToArg(&parent));
    }
    float sx = parent.scale[0] * m_scale[0], sy = parent.scale[1] * m_scale[1];
    // The size is scaled by the parent's accumulated scale times this group's own, then floored:
    // width 100 under 2 and 0.75 gives 150.
    rect = RECT{origin.x, origin.y, origin.x + int32_t(std::floor(m_width * sx)),
                origin.y + int32_t(std::floor(m_height * sy))};
}

} // namespace velmor
