// A node with children in drawing order (first added at the bottom) and a focused child.
#pragma once

#include "dxdraw/ssView.h"

#include <memory>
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

    // Appends `view` on top, takes it over and tells it it was attached; returns it, for
    // the caller to keep using while the group (or its own Destroy) frees it.
    template <class T> T* AddChild(std::unique_ptr<T> view) {
        T* added = view.get();
        Adopt(std::move(view));
        return added;
    }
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
    void Adopt(std::unique_ptr<ssView> view);
    void DestroyChildren();

    ssView* m_pLast = nullptr;
    ssView* m_pFocus = nullptr;
};

} // namespace velmor
