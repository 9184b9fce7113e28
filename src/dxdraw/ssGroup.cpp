/*
 * Keeps a group's children in a circular singly linked ring through m_pNext, with m_pLast at the
 * top child so that its next is the bottom one, which makes appending and finding the first child
 * constant time. Children are owned through these links: adopted from a unique_ptr and freed by
 * their Destroy or the group's destructor. Messages reach children through Dispatch routes, and
 * removal keeps m_pLast and m_pFocus pointing at linked children only.
 */
#include "dxdraw/ssGroup.h"

#include <algorithm>

namespace velmor {

ssGroup::~ssGroup() {
    // Children leave quietly: the group is going, so nothing is sent up to it.
    while (ssView* child = m_pLast) {
        // Each pass unlinks the top child, so m_pLast moves down until the ring is empty and the
        // loop ends.
        child->Unlink();
        child->Destroy();
    }
}

std::vector<ssView*> ssGroup::Children() const {
    std::vector<ssView*> out;
    // The ring has no end, so the walk stops after visiting m_pLast.
    for (ssView* v = GetFirstChild(); v; v = v == m_pLast ? nullptr : v->m_pNext) {
        out.push_back(v);
    }
    return out;
}

void ssGroup::DestroyChildren() {
    // A snapshot, since each Destroy unlinks its child; every child is hidden before any is
    // destroyed.
    std::vector<ssView*> children = Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->Hide();
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->Destroy();
    }
}

void ssGroup::Remove() {
    DestroyChildren();
    m_pFocus = nullptr;
    ssView::Remove();
}

void ssGroup::SendToChildren(int type, MsgArg a, MsgArg b) {
    // Walking a copy lets a handler remove children without breaking the loop.
    for (ssView* child : Children()) {
        child->OnMessage(type, a, b);
    }
}

int ssGroup::OnMessage(int type, MsgArg a, MsgArg b) {
    if (type == view::kCount) {
        ssView::OnMessage(type, a, b);
        SendToChildren(type, a, b);
        return 1;
    }
    return ssView::OnMessage(type, a, b);
}

MsgArg ssGroup::Dispatch(int route, int type, MsgArg a, MsgArg b) {
    switch (route) {
    case view::kRouteSelf:
        return OnMessage(type, a, b);
    case view::kRouteFocus:
        // With no focus, or no children for the first-child route, the answer is 1.
        return m_pFocus ? m_pFocus->Dispatch(route, type, a, b) : 1;
    case view::kRouteFirstChild:
        return m_pLast ? GetFirstChild()->Dispatch(route, type, a, b) : 1;
    case view::kRouteBroadcast:
        OnMessage(type, a, b);
        for (ssView* child : Children()) {
            child->Dispatch(route, type, a, b);
        }
        return 1;
    case view::kRouteFind:
        // A handler's 0 marks a match; the search is depth first, the group before its children
        // and the bottom child first, and the first match wins.
        if (OnMessage(type, a, b) == 0) {
            return ToArg(static_cast<ssView*>(this));
        }
        for (ssView* child : Children()) {
            if (MsgArg found = child->Dispatch(route, type, a, b)) {
                return found;
            }
        }
        return 0;
    default:
        return 1;
    }
}

void ssGroup::Adopt(std::unique_ptr<ssView> child) {
    if (!child) {
        return;
    }
    // From here the links own it: the group's destructor or the child's Destroy frees it.
    ssView* view = child.release();
    view->m_pParent = this;
    if (m_pLast) {
        // Example: ring A→B→A with last B; adding C sets C.next to A and B.next to C, and C
        // becomes last.
        view->m_pNext = m_pLast->m_pNext;
        m_pLast->m_pNext = view;
    } else {
        view->m_pNext = view;
    }
    m_pLast = view;
    view->OnMessage(view::kAttached, 0, 0);
}

void ssGroup::RemoveChild(ssView* view) {
    if (!m_pLast || !view) {
        return;
    }
    ssView* prev = m_pLast;
    // Finds the predecessor; coming round to m_pLast again means the view is not in the ring.
    while (prev->m_pNext != view) {
        prev = prev->m_pNext;
        if (prev == m_pLast) {
            return; // not a child of this group
        }
    }
    // Only a lone child is its own predecessor.
    if (prev == view) {
        m_pLast = nullptr; // the only child
    } else {
        prev->m_pNext = view->m_pNext;
        if (m_pLast == view) {
            m_pLast = prev;
        }
    }
    if (m_pFocus == view) {
        m_pFocus = nullptr;
    }
}

void ssGroup::SetFocus(ssView* view) {
    if (m_pFocus) {
        m_pFocus->SetFlags(view::kFocused, false);
    }
    m_pFocus = view;
    if (view) {
        view->SetFlags(view::kFocused, true);
    }
}

} // namespace velmor
