/*
 * Gives every node its default behaviour: unlinking from the parent group when removed or
 * destroyed, counting itself for kCount, and answering every dispatch route with its own handler.
 */
#include "dxdraw/ssView.h"

#include "dxdraw/ssGroup.h"

namespace velmor {

ssView::~ssView() {
    Unlink();
}

void ssView::Unlink() {
    if (!m_pParent) {
        return;
    }
    ssGroup* parent = m_pParent;
    if (parent->m_pFocus == this) {
        // The focus moves on to the next child; with no other child it is cleared.
        parent->m_pFocus = m_pNext != this ? m_pNext : nullptr;
    }
    // The focus has already moved to another child, so RemoveChild leaves it there.
    parent->RemoveChild(this);
    m_pParent = nullptr;
    m_pNext = nullptr;
}

void ssView::Remove() {
    OnMessage(view::kRemoving, 0, 0);
    Hide();
    Unlink();
}

int ssView::Destroy() {
    Remove();
    // The destructor's Unlink then finds no parent and returns; the caller must not touch the node
    // after this.
    delete this;
    return 0;
}

int ssView::OnMessage(int type, MsgArg a, MsgArg b) {
    (void)b;
    if (type == view::kCount) {
        ++*FromArg<int>(a);
        return 1;
    }
    return 0;
}

MsgArg ssView::Dispatch(int route, int type, MsgArg a, MsgArg b) {
    // A node without children handles the self, focus, first-child and broadcast routes all alike.
    if (route >= view::kRouteSelf && route <= view::kRouteBroadcast) {
        return OnMessage(type, a, b);
    }
    if (route == view::kRouteFind) {
        return OnMessage(type, a, b) == 0 ? ToArg(this) : 0;
    }
    return 1;
}

void ssView::SetFlags(uint16_t mask, bool on) {
    m_wFlags = on ? uint16_t(m_wFlags | mask) : uint16_t(m_wFlags & ~mask);
}

void ssView::Show() {
    if (!IsVisible()) {
        SetFlags(view::kVisible, true);
    }
}

void ssView::Hide() {
    if (IsVisible()) {
        SetFlags(view::kVisible, false);
    }
}

void ssView::Detach() {
    Unlink();
}

} // namespace velmor
