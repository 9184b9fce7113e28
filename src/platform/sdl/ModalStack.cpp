#include "platform/sdl/ModalStack.h"

#include "lib/ScopeExit.h"

#include <imgui.h>

namespace velmor {

const DialogView* ModalStack::TopDialog() const {
    return dynamic_cast<const DialogView*>(Top());
}

// The picture the game showed last stays under the view while the loop runs. An error
// raised inside the loop (a dialog's handler, a box it opened) takes the view off on its
// way to the caller: the view goes with the caller's frame, and the next frame must not
// draw it or hand it keys.
void ModalStack::Run(ModalView& view, const std::function<bool()>& frame) {
    m_views.push_back(&view);
    ScopeExit takeOff([this] { m_views.pop_back(); });
    while (!view.Done() && frame()) {
    }
}

bool ModalStack::Draw() {
    bool newPixels = false;
    for (size_t i = 0; i < m_views.size(); ++i) {
        bool top = i + 1 == m_views.size();
        ImGui::BeginDisabled(!top);
        m_views[i]->Draw(static_cast<int>(i), top);
        ImGui::EndDisabled();
        newPixels = newPixels || m_views[i]->DrewNewPixels();
    }
    return newPixels;
}

void ModalStack::AfterFrame() {
    if (m_views.empty()) {
        return;
    }
    if (m_frameHook) {
        m_frameHook();
    }
    m_views.back()->AfterFrame();
}

} // namespace velmor
