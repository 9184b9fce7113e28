// The buttons of the title's menus, the manual and the replay pages: sprites that show
// one cell normally and another under the mouse, chosen by a left click that counts once
// the button is released again. A right click can mean "back".
#pragma once

#include "dxdraw/DxSprite.h"
#include "dxdraw/HoverTracker.h"
#include "lib/WinTypes.h"

#include <string>
#include <vector>

namespace velmor {

class TextOutlets;

class MenuButtons {
public:
    // Choose() returns this for a right click when a right click means back.
    static constexpr int kBack = -2;

    struct Button {
        DxDraw::DxSprite* sprite = nullptr; // not owned; none for a place without a picture
        DxDraw::SpriteCell normal;
        DxDraw::SpriteCell lit;
        RECT hit;
        bool lights = true;    // a locked entry keeps its normal cell under the mouse
        std::u16string spoken; // what self-voicing says when it lights; empty: nothing
    };

    // Adds a button; returns its index.
    int Add(const Button& button);
    Button& operator[](int index) { return m_buttons[size_t(index)]; }
    int Count() const { return int(m_buttons.size()); }
    void Clear();

    // Every button back to its normal cell, and the mouse tracked afresh.
    void ShowNormal();
    // Steps frames, lighting the button under the mouse, until a left click on a button
    // has been released (its index), or a right click has been released when `rightBack`
    // (kBack). The release is followed by one more frame.
    int Choose(bool rightBack);
    // Where a lit button's words are spoken; none: nowhere. Not owned.
    void SetSpeaker(TextOutlets* speaker) { m_speaker = speaker; }

private:
    void SetCell(int index, bool lit);
    std::vector<Button> m_buttons;
    std::vector<RECT> m_hits;
    HoverTracker m_hover;
    TextOutlets* m_speaker = nullptr;
};

// Steps frames until none of `bits` is held.
void WaitForRelease(uint32_t bits);

} // namespace velmor
