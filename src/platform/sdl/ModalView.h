// A modal box or dialog drawn with ImGui over the game picture while a nested loop
// runs. The loop draws every open view each frame (only the top one takes input),
// passes Enter, Escape and the window's close button to the top one, and calls its
// AfterFrame once the frame is finished, so a view's actions may open further boxes.
#pragma once

namespace velmor {

class ModalView {
public:
    virtual ~ModalView() = default;

    // Draws the view inside the current ImGui frame; `depth` keeps the windows of
    // nested views apart, `top` tells whether it is the view that takes input.
    virtual void Draw(int depth, bool top) = 0;
    // Whether the last Draw changed a picture of the view that its draw lists do not show
    // (a texture drawn anew in place).
    virtual bool DrewNewPixels() const { return false; }
    // After the frame: runs what the user chose during it.
    virtual void AfterFrame() {}
    virtual void OnEnter() = 0;
    virtual void OnEscape() = 0;
    virtual void OnClose() = 0;
    // A key or a controller's button (a device key number) went down while the view is on
    // top. True when the view took it as a value of its own (a key field with the focus):
    // then neither Enter, Escape nor ImGui's navigation sees it.
    virtual bool TakeBinding(int key) {
        (void)key;
        return false;
    }
    // Whether the loop may end.
    virtual bool Done() const = 0;
};

} // namespace velmor
