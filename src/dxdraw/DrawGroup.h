// A group with a transform: its children are placed relative to it.
#pragma once

#include "dxdraw/DrawView.h"
#include "dxdraw/ssGroup.h"

namespace velmor {

class DrawGroup : public DrawView, public ssGroup {
public:
    int OnMessage(int type, MsgArg a, MsgArg b) override;
    MsgArg Dispatch(int route, int type, MsgArg a, MsgArg b) override {
        return ssGroup::Dispatch(route, type, a, b);
    }
    void Remove() override { ssGroup::Remove(); }
    // Its own callback, then every child's Tick, first to last.
    void Tick() override;
    // Its transformed position and its size under the accumulated scale.
    void GetBounds(RECT& rect) override;

    void SetSize(int16_t width, int16_t height) { m_width = width, m_height = height; }

protected:
    // With the point in the parent's coordinates: asks the children, top first.
    int HitTest(POINT& point, ssView** hit);

private:
    int16_t m_width = 0;
    int16_t m_height = 0;
};

} // namespace velmor
