#include "script/screens/MenuButtons.h"

#include "act/Wait.h"
#include "misc/InputState.h"
#include "script/core/TextOutlets.h"

namespace velmor {

int MenuButtons::Add(const Button& button) {
    m_buttons.push_back(button);
    m_hits.push_back(button.hit);
    return int(m_buttons.size()) - 1;
}

void MenuButtons::Clear() {
    m_buttons.clear();
    m_hits.clear();
    m_hover = HoverTracker{};
}

void MenuButtons::SetCell(int index, bool lit) {
    if (index < 0 || index >= Count()) {
        return;
    }
    Button& b = m_buttons[size_t(index)];
    if (b.sprite) {
        b.sprite->SetCell(lit && b.lights ? &b.lit : &b.normal);
    }
}

void MenuButtons::ShowNormal() {
    for (int i = 0; i < Count(); ++i) {
        SetCell(i, false);
    }
    m_hover = HoverTracker{};
}

int MenuButtons::Choose(bool rightBack) {
    const InputState& input = GetInputState();
    for (;;) {
        WaitFrames(1, 0);
        const int32_t under = m_hover.Track(m_hits.data(), int32_t(m_hits.size()), input.mouseX,
                                            input.mouseY, nullptr);
        if (m_hover.changed) {
            SetCell(m_hover.previous, false);
            SetCell(m_hover.selection, true);
            if (m_speaker && m_hover.selection >= 0 && m_hover.selection < Count() &&
                m_buttons[size_t(m_hover.selection)].lights) {
                m_speaker->Say(m_buttons[size_t(m_hover.selection)].spoken);
            }
        }
        if (rightBack && (input.pressed & kRightButtonBit)) {
            WaitForRelease(kRightButtonBit);
            WaitFrames(1, 0);
            return kBack;
        }
        if (under >= 0 && (input.pressed & kLeftButtonBit)) {
            WaitForRelease(kLeftButtonBit);
            WaitFrames(1, 0);
            return under;
        }
    }
}

void WaitForRelease(uint32_t bits) {
    const InputState& input = GetInputState();
    while (input.held & bits) {
        WaitFrames(1, 0);
    }
}

} // namespace velmor
