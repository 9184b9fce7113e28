// Any dialog model drawn generically with ImGui: its controls in order, each as the
// matching ImGui widget. Button presses and value changes are collected while the frame
// is drawn and handed to the model after it, so the model may open boxes of its own.
#pragma once

#include "platform/DialogModel.h"
#include "platform/sdl/ModalView.h"

#include <string>
#include <utility>
#include <vector>

namespace velmor {

class DialogView : public ModalView {
public:
    explicit DialogView(DialogModel& model) : m_model(model) {}

    void Draw(int depth, bool top) override;
    void AfterFrame() override;
    // Enter presses the default button; Escape and the close button cancel.
    void OnEnter() override { Queue(Action::Command, m_model.defaultButton); }
    void OnEscape() override { Queue(Action::Command, kDialogCancel); }
    void OnClose() override { Queue(Action::Command, kDialogCancel); }
    bool Done() const override { return m_model.Ended(); }

private:
    enum class Action { Command, Change };

    void Queue(Action action, int id) { m_actions.emplace_back(action, id); }
    void DrawControls();
    void DrawControl(DialogControl& control, bool& previousWasButton);
    void DrawItems(DialogControl& control);
    void DrawChoice(DialogControl& control);
    void DrawList(DialogControl& control);
    void DrawEdit(DialogControl& control);
    void DrawRadio(DialogControl& control);

    DialogModel& m_model;
    std::vector<std::pair<Action, int>> m_actions;
};

} // namespace velmor
