/*
 * Keeps a list of picture buttons beside a parallel list of their hit rectangles, and turns each
 * frame's mouse and keys into a chosen index. Choose() steps one frame at a time and lets the
 * HoverTracker follow the mouse over the rectangles. It swaps the old and new lit cells and speaks
 * the new one, takes a released click, and otherwise hands the frame's keys to KeyChoice(). The
 * tracker's selection is the one lit button that mouse and keys share, so Clear() and ShowNormal()
 * reset it with the cells.
 */
#include "script/screens/MenuButtons.h"

#include "act/Wait.h"
#include "misc/InputState.h"
#include "script/core/TextOutlets.h"

namespace velmor {

int MenuButtons::Add(const Button& button) {
    m_buttons.push_back(button);
    m_hits.push_back(button.hit);
    // The index is the position in both vectors, which stay the same length: hit i belongs to
    // button i.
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
        // A button that does not light keeps its normal cell even when asked to light; an
        // out-of-range index, such as the -1 of no selection, was ignored above.
        b.sprite->SetCell(lit && b.lights ? &b.lit : &b.normal);
    }
}

bool MenuButtons::Usable(int index) const {
    if (index < 0 || index >= Count()) {
        return false;
    }
    const Button& b = m_buttons[size_t(index)];
    return b.lights && (!b.sprite || b.sprite->IsVisible());
}

void MenuButtons::Light(int index) {
    if (!Usable(index) || index == m_hover.selection) {
        return;
    }
    SetCell(m_hover.selection, false);
    m_hover.previous = m_hover.selection;
    m_hover.selection = index;
    SetCell(index, true);
}

int MenuButtons::KeyChoice(const InputState& input, bool rightBack) {
    const uint32_t keys = input.repeated & kNavigateBits;
    // Left is tested before right, so with both down the left button is chosen; an arrow whose
    // button is -1 falls through to moving the light.
    if (const int arrow = (keys & kLeftBit)    ? m_leftButton
                          : (keys & kRightBit) ? m_rightButton
                                               : -1;
        arrow >= 0) {
        WaitFrames(1, 0);
        return arrow;
    }
    // Enter gets here only when nothing usable is lit, so the confirm branch below always returns
    // a usable selection.
    if (keys != 0 || ((input.pressed & kConfirmBit) && !Usable(m_hover.selection))) {
        // Enter with nothing lit lights the first button, as a cursor key does.
        if (m_hover.Navigate(m_hits.data(), int32_t(m_hits.size()), keys ? keys : kDownBit,
                             m_firstLit, [this](int32_t i) { return Usable(i); })) {
            SetCell(m_hover.previous, false);
            SetCell(m_hover.selection, true);
        }
        return -1;
    }
    if (input.pressed & kConfirmBit) {
        WaitForRelease(kConfirmBit);
        WaitFrames(1, 0);
        return m_hover.selection;
    }
    if (rightBack && (input.pressed & kCancelBit)) {
        WaitForRelease(kCancelBit);
        WaitFrames(1, 0);
        return kBack;
    }
    return -1;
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
        // A click over a button that does not light still returns its index; the caller decides
        // what it means.
        if (under >= 0 && (input.pressed & kLeftButtonBit)) {
            WaitForRelease(kLeftButtonBit);
            WaitFrames(1, 0);
            return under;
        }
        if (const int keyed = KeyChoice(input, rightBack); keyed != -1) {
            return keyed;
        }
    }
}

void WaitForRelease(uint32_t bits) {
    const InputState& input = GetInputState();
    // Reads the same input reference after each frame step until none of the bits is held.
    while (input.held & bits) {
        WaitFrames(1, 0);
    }
}

} // namespace velmor
