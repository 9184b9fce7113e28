// The message window: a translucent black panel with a text view inside its margins,
// opened and closed with an animation that runs as a task, one step per frame.
//
// The animation's task runs at the text views' task level (DxMessView2::kTaskLevel);
// the window owns it, and destroying the window while it runs frees it, so no task
// outlives its window. The game's message window derives from this class.
#pragma once

#include "dxdraw/DxDrawGroup.h"
#include "dxdraw/DxMessView2.h"
#include "dxdraw/DxSurfaceSprite32.h"

#include <cstdint>

namespace velmor::TextScript {

class DxMessWindow : public DxDraw::DxDrawGroup {
public:
    // How the window opens and closes.
    enum Effect : int32_t {
        kEffectNone = 0,       // at once
        kEffectFade = 1,       // the panel fades in or out, 2 levels a frame
        kEffectHorizontal = 2, // the panel grows from or shrinks to its middle column
        kEffectVertical = 3,   // the panel grows from or shrinks to its middle row
    };
    // Pixels the panel grows or shrinks by on each side in a frame, and levels it fades.
    static constexpr int32_t kWipeStep = 8;
    static constexpr int16_t kFadeStep = 2;
    static constexpr int16_t kPanelLevel = 128;

    // A panel of width × height, opaque black drawn at level 128, and a text view
    // inside the margins, with anti-aliased text when `antialias`.
    DxMessWindow(int32_t width, int32_t height, int32_t left, int32_t right, int32_t top,
                 int32_t bottom, bool antialias);
    ~DxMessWindow() override;

    // Makes the panel width × height, opaque black again, and the text view the part of
    // it inside the margins, cleared. An opening or closing under way ends first. False
    // when the margins leave no room for the view (nothing changes) or a surface of that
    // size cannot be made.
    bool Resize(int32_t width, int32_t height);

    // Shows the window with its effect; the text view appears when the opening ends.
    void OpenAnimated();
    // Hides the text view and closes the window with its effect.
    void CloseAnimated();
    // Closes the window and steps frames until the closing has ended.
    void CloseAndWait();
    // Whether an opening or closing is under way.
    bool IsAnimating() const { return m_pTask != nullptr && !m_animation.done; }

    void SetEffect(int32_t effect) { m_nEffect = effect; }
    int32_t GetEffect() const { return m_nEffect; }
    DxDraw::DxSurfaceSprite32* GetPanel() const { return m_pPanel; }
    DxMessView2* GetView() const { return m_pView; }

private:
    struct Animation {
        bool opening = false;
        bool done = true;
        int32_t first = 0; // the panel's shown columns or rows [first, end)
        int32_t end = 0;
        int16_t level = 0; // the panel's level at rest
    };

    static int TaskCallback(ActTask* task, int message, ActTask* other, void* data);
    void Start(bool opening);
    void Step();
    // Shows columns or rows [first, end) of the panel, where they lie in the window.
    void ShowPanelPart(int32_t first, int32_t end);
    // Ends the animation: the panel whole again, the view shown or the window hidden.
    void Finish();
    // Frees the task; an animation still running is finished first.
    void StopAnimation();

    RECT m_margins{}; // the text view's distances from the panel's left, top, right, bottom
    DxDraw::DxSurfaceSprite32* m_pPanel = nullptr; // owned by this group
    DxMessView2* m_pView = nullptr;                // owned by this group
    int32_t m_nEffect = kEffectNone;
    ActTask* m_pTask = nullptr;
    Animation m_animation;
    uint64_t m_steps = 0;
};

} // namespace velmor::TextScript
