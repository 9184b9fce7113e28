#include "platform/sdl/ModalStack.h"

#include <imgui.h>

namespace velmor {

const DialogView* ModalStack::TopDialog() const {
    return dynamic_cast<const DialogView*>(Top());
}

// The picture the game showed last stays under the view while the loop runs.
void ModalStack::Run(ModalView& view, const std::function<bool()>& frame) {
    m_views.push_back(&view);
    while (!view.Done() && frame()) {
    }
    m_views.pop_back();
}

void ModalStack::Draw() {
    for (size_t i = 0; i < m_views.size(); ++i) {
        bool top = i + 1 == m_views.size();
        ImGui::BeginDisabled(!top);
        m_views[i]->Draw(static_cast<int>(i), top);
        ImGui::EndDisabled();
    }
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
