// A drawable group: passes dirty collection, invalidation and the end of a frame on to
// its children, and draws them under its transform.
#pragma once

#include "dxdraw/DrawGroup.h"

namespace velmor::DxDraw {

class DxDrawGroup : public DrawGroup {
public:
    int OnMessage(int type, MsgArg a, MsgArg b) override;
    void SetFlags(uint16_t mask, bool on) override;
    void SetPosition(const POINT& point) override;
    void SetPosition(int x, int y) override;
    void SetPosition(float x, float y) override;
    void Draw(DrawContext& ctx) override;
    // A group covers what its bottom child covers.
    bool CoversOpaquely(const RECT& rect) const override;

protected:
    // Sends the message to the children under this group's transform.
    void SendTransformed(int type, MsgArg a, MsgArg b);
};

} // namespace velmor::DxDraw
