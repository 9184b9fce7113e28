#include "platform/sdl/SdlInput.h"

#include "lib/Text.h"
#include "platform/sdl/SdlKeyMap.h"

#include <SDL.h>

#include <cmath>

namespace velmor {

namespace {

// ImGui's mouse buttons are left, right, middle; the device's keys 256, 257, 258.
int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

// The characters that keys type besides text: typed text brings letters, kana and
// input-method words, but Enter, Backspace, Tab and Escape type characters of their own
// (also when held), as the game's character message expects.
int ControlCharacter(SDL_Scancode scancode, Uint16 mods) {
    if (mods & (KMOD_CTRL | KMOD_ALT)) {
        return 0;
    }
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return '\r';
    case SDL_SCANCODE_BACKSPACE:
        return '\b';
    case SDL_SCANCODE_TAB:
        return '\t';
    case SDL_SCANCODE_ESCAPE:
        return 0x1B;
    default:
        return 0;
    }
}

} // namespace

void SdlInput::StartText() {
    SDL_StartTextInput();
}

void SdlInput::Handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKey(e.key);
        break;
    case SDL_TEXTINPUT:
        OnText(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        OnPointer(ToPixels(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        OnMouseButton(e.button);
        break;
    case SDL_MOUSEWHEEL:
        OnWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        break;
    default:
        break;
    }
}

void SdlInput::ReleaseAll() {
    m_latch.ReleaseAll();
    m_ui.ReleaseButtons();
    m_ui.ReleaseKeys();
    m_taken.reset();
}

void SdlInput::DisplaySwitched() {
    for (int k = key::kMouseLeft; k <= key::kMouseMiddle; ++k) {
        m_latch.SetDown(k, false);
    }
    m_ui.ReleaseButtons();
    m_switched = true;
}

void SdlInput::BeginPump() {
    m_switching = m_switched;
    m_switched = false;
}

// A key the game gets goes down in its input and may type a control character; a key that
// a box, the open menu or an accelerator took stays theirs until it is released. Keys the device
// does not know (number 0) never reach the game's input.
void SdlInput::OnKey(const SDL_KeyboardEvent& e) {
    const SDL_Scancode scancode = e.keysym.scancode;
    const auto k = static_cast<size_t>(DeviceKeyOf(scancode));
    const bool taken = k != 0 && m_taken[k];
    if (e.type == SDL_KEYUP) {
        if (k != 0 && !taken) {
            m_latch.SetDown(static_cast<int>(k), false);
        }
        m_taken.reset(k);
        return;
    }
    m_lastKeyTaken = taken || TakeKey(e);
    if (m_lastKeyTaken) {
        // A repeat belongs to whoever had the press: a key the game held before a box
        // opened still goes up for the game when it is released.
        if (k != 0 && !e.repeat) {
            m_taken.set(k);
        }
        return;
    }
    if (int unit = ControlCharacter(scancode, e.keysym.mod)) {
        m_post({WindowMessage::Kind::Character, unit, 1});
    }
    if (k != 0) {
        m_latch.SetDown(static_cast<int>(k), true);
    }
}

// Under a box every key is the box's, and Enter and Escape answer it (not their repeats).
// With a menu of the bar open every key is the menu's, which ImGui reads (Escape closes the
// menu). Otherwise an accelerator's key sends its command.
bool SdlInput::TakeKey(const SDL_KeyboardEvent& e) {
    const SDL_Scancode scancode = e.keysym.scancode;
    if (ModalView* top = m_modal.Top()) {
        if (!e.repeat && (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)) {
            top->OnEnter();
        } else if (!e.repeat && scancode == SDL_SCANCODE_ESCAPE) {
            top->OnEscape();
        }
        return true;
    }
    if (m_ui.MenuOpen()) {
        return true;
    }
    if (e.repeat || !m_accelerators) {
        return false;
    }
    int command = m_accelerators->CommandFor(AcceleratorKeyOf(scancode, e.keysym.sym),
                                             KeymodFromSdl(e.keysym.mod));
    if (command) {
        m_post({WindowMessage::Kind::Command, command, 0});
    }
    return command != 0;
}

// Typed text, input-method text included, as UTF-16 units; key data 1 (one stroke). Text
// typed by a key that was taken is not the game's.
void SdlInput::OnText(const char* text) {
    if (!m_modal.Empty() || m_ui.MenuOpen() || m_lastKeyTaken) {
        return;
    }
    for (char16_t unit : Utf8ToUtf16(text)) {
        m_post({WindowMessage::Kind::Character, static_cast<int32_t>(unit), 1});
    }
}

// The window's events count in desktop units, the picture and the UI in the drawable's
// pixels.
POINT SdlInput::ToPixels(int x, int y) const {
    float rx = 1, ry = 1;
    m_display.PixelRatio(rx, ry);
    return {static_cast<int32_t>(std::floor(static_cast<float>(x) * rx)),
            static_cast<int32_t>(std::floor(static_cast<float>(y) * ry))};
}

void SdlInput::OnPointer(POINT at) {
    m_ui.OnPointer(at.x, at.y);
    POINT client = m_display.Layout().ToClient(at.x, at.y);
    m_latch.SetPointer(client.x, client.y);
}

// A press counts for the game only on the picture, with no box or menu in the way and not
// while the display switches; a press on the border around the picture reaches nothing. A
// release always lets the button go.
void SdlInput::OnMouseButton(const SDL_MouseButtonEvent& e) {
    const POINT at = ToPixels(e.x, e.y);
    OnPointer(at);
    int index = ButtonIndex(e.button);
    if (index < 0) {
        return;
    }
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    m_ui.OnButton(index, down);
    int k = key::kMouseLeft + index;
    if (!down) {
        m_latch.SetDown(k, false);
        return;
    }
    if (m_modal.Empty() && !m_switching && m_display.Layout().PictureAt(at.x, at.y) &&
        !m_ui.WantsMouse()) {
        m_latch.SetDown(k, true);
    }
}

// The wheel turns for the game wherever the pointer is, as the mouse device reads it,
// but not while a menu or box is open.
void SdlInput::OnWheel(int notches) {
    if (m_modal.Empty() && !m_ui.MenuOpen()) {
        m_latch.AddWheel(notches);
    }
}

} // namespace velmor
