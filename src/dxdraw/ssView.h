// The node of the view tree: a parent link, a sibling link, flags and numbered messages.
#pragma once

#include "lib/WinTypes.h"

#include <cstdint>

namespace velmor {

namespace DxDraw {
struct DrawContext;
}
class ssGroup;

namespace view {
constexpr uint16_t kVisible = 1;
constexpr uint16_t kFocused = 4;

// Message types.
constexpr int kCount = 0;               // a: int* counter
constexpr int kAttached = 1;            //
constexpr int kRemoving = 3;            //
constexpr int kTick = 0x4001;           //
constexpr int kGetMatrix = 0x4002;      // a: Matrix4** , b: TransformParams*
constexpr int kBuildMatrix = 0x4003;    // a: Matrix4*, b: TransformParams*
constexpr int kHitTest = 0x4004;        // a: POINT*, b: ssView**
constexpr int kCollect = 0x4065;        // a: the root, b: RECT* dirty region
constexpr int kEndFrame = 0x4066;       //
constexpr int kInvalidate = 0x4067;     // a: change flags
constexpr int kInvalidateRect = 0x4068; // a: const RECT*
constexpr int kRepaint = 0x4069;        // a: const RECT*, b: the window

// Dispatch routes.
constexpr int kRouteSelf = 0;
constexpr int kRouteFocus = 1;
constexpr int kRouteFirstChild = 2;
constexpr int kRouteBroadcast = 3;
constexpr int kRouteFind = 4;
} // namespace view

// Message arguments: a pointer or a number.
using MsgArg = intptr_t;
template <class T> MsgArg ToArg(T* p) {
    return reinterpret_cast<MsgArg>(p);
}
template <class T> T* FromArg(MsgArg a) {
    return reinterpret_cast<T*>(a);
}

class ssView {
public:
    ssView() = default;
    ssView(const ssView&) = delete;
    ssView& operator=(const ssView&) = delete;
    virtual ~ssView();

    // Tells the node it goes, hides it and unlinks it from its parent.
    virtual void Remove();
    // Removes and deletes the node (a group deletes its children first); returns 0.
    virtual int Destroy();
    virtual int OnMessage(int type, MsgArg a, MsgArg b);
    virtual MsgArg Dispatch(int route, int type, MsgArg a, MsgArg b);
    virtual void Tick() {}
    virtual void Draw(DxDraw::DrawContext& ctx) { (void)ctx; }
    // Whether drawing this view by itself sets every pixel of `rect` whatever was there
    // before (an opaque copy over all of it), so that the root need not clear that area
    // first. Only meaningful after the frame's dirty collection.
    virtual bool CoversOpaquely(const RECT& rect) const {
        (void)rect;
        return false;
    }
    virtual void SetFlags(uint16_t mask, bool on);
    void Show();
    void Hide();
    // Unlinks from the parent without telling the node or hiding it.
    virtual void Detach();

    ssGroup* GetParent() const { return m_pParent; }
    ssView* GetNext() const { return m_pNext; }
    uint16_t GetFlags() const { return m_wFlags; }
    bool IsVisible() const { return (m_wFlags & view::kVisible) != 0; }

protected:
    void Unlink();

private:
    friend class ssGroup;
    ssGroup* m_pParent = nullptr;
    ssView* m_pNext = nullptr;
    uint16_t m_wFlags = view::kVisible;
};

} // namespace velmor
