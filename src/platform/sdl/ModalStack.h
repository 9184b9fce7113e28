// The boxes and dialogs open over the window, the newest on top. Each runs a nested loop
// in which the game stands still; every open view is drawn each frame, only the top one
// takes input, and Enter, Escape and the window's close button go to it.
#pragma once

#include "platform/sdl/DialogView.h"
#include "platform/sdl/ModalView.h"

#include <functional>
#include <utility>
#include <vector>

namespace velmor {

class ModalStack {
public:
    bool Empty() const { return m_views.empty(); }
    // The view that takes input; none when nothing is open.
    ModalView* Top() const { return m_views.empty() ? nullptr : m_views.back(); }
    // The top view when it is a dialog; none when it is a box or nothing is open.
    const DialogView* TopDialog() const;

    // Puts `view` on top and runs `frame` until the view is done or `frame` returns false
    // (the boxes can no longer be shown); then takes it off, also when an error raised in
    // the loop passes through. The view stays the caller's.
    void Run(ModalView& view, const std::function<bool()>& frame);
    // Draws every open view within the current ImGui frame, oldest first, all but the top
    // one greyed. True when a view drew new pixels of its own (DrewNewPixels).
    bool Draw();
    // After a drawn frame: the frame hook, then what the top view's user chose.
    void AfterFrame();
    // Called after every frame of a nested loop (none: nothing).
    void SetFrameHook(std::function<void()> hook) { m_frameHook = std::move(hook); }

private:
    std::vector<ModalView*> m_views;
    std::function<void()> m_frameHook;
};

} // namespace velmor
