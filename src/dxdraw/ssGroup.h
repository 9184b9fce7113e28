// A node with children in drawing order (first added at the bottom) and a focused child.
#pragma once

#include "dxdraw/ssView.h"

#include <vector>

namespace velmor {

class ssGroup : public virtual ssView {
public:
    ssGroup() = default;
    // Frees the children still attached.
    ~ssGroup() override;

    // Hides and destroys every child (last to first), then removes itself.
    void Remove() override;
    int OnMessage(int type, MsgArg a, MsgArg b) override;
    MsgArg Dispatch(int route, int type, MsgArg a, MsgArg b) override;

    // Appends `view` on top and tells it it was attached.
    void AddChild(ssView* view);
    void RemoveChild(ssView* view);
    void SetFocus(ssView* view);

    ssView* GetFocus() const { return m_pFocus; }
    ssView* GetLastChild() const { return m_pLast; }
    ssView* GetFirstChild() const { return m_pLast ? m_pLast->GetNext() : nullptr; }
    // The children, first (bottom) to last (top).
    std::vector<ssView*> Children() const;
    // Sends the message to every child's own handler, first to last.
    void SendToChildren(int type, MsgArg a, MsgArg b);

private:
    friend class ssView;
    void DestroyChildren();

    ssView* m_pLast = nullptr;
    ssView* m_pFocus = nullptr;
};

} // namespace velmor
