// The buttons of the title's menus, the manual and the replay pages: sprites that show
// one cell normally and another under the mouse, chosen by a left click that counts once
// the button is released again. A right click can mean "back". The cursor keys light the
// buttons too, Enter chooses the lit one and Escape means "back" as the right click does.
#pragma once

#include "dxdraw/DxSprite.h"
#include "dxdraw/HoverTracker.h"
#include "lib/WinTypes.h"

#include <string>
#include <vector>

namespace velmor {

class TextOutlets;
struct InputState;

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
    // The button the first cursor key lights (the first usable one when it is not).
    void SetFirstLit(int index) { m_firstLit = index; }
    // Left and right choose these buttons at once (-1: they move the light as the other
    // cursor keys do).
    void SetArrowButtons(int left, int right) { m_leftButton = left, m_rightButton = right; }
    // The lit button; -1 for none.
    int Lit() const { return m_hover.selection; }
    // Lights `index` as the keys would, when it can be lit.
    void Light(int index);
    // Steps frames, lighting the button under the mouse, until a left click on a button
    // has been released (its index), or a right click has been released when `rightBack`
    // (kBack). The release is followed by one more frame.
    int Choose(bool rightBack);
    // Where a lit button's words are spoken; none: nowhere. Not owned.
    void SetSpeaker(TextOutlets* speaker) { m_speaker = speaker; }

private:
    void SetCell(int index, bool lit);
    // Whether the keys can light button `index`: shown, and lit by the mouse too.
    bool Usable(int index) const;
    // The button the keys chose in this frame; -1 for none.
    int KeyChoice(const InputState& input, bool rightBack);
    std::vector<Button> m_buttons;
    std::vector<RECT> m_hits;
    HoverTracker m_hover;
    TextOutlets* m_speaker = nullptr;
    int m_firstLit = 0;
    int m_leftButton = -1;
    int m_rightButton = -1;
};

// Steps frames until none of `bits` is held.
void WaitForRelease(uint32_t bits);

} // namespace velmor
