#include "platform/sdl/SdlInput.h"

#include "lib/Text.h"
#include "platform/sdl/SdlKeyMap.h"

#include <SDL.h>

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
        OnPointer(e.motion.x, e.motion.y);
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
}

// Under a box, keys answer the box and only their release reaches the game; otherwise
// accelerators become commands and every key its device key.
void SdlInput::OnKey(const SDL_KeyboardEvent& e) {
    bool down = e.type == SDL_KEYDOWN;
    SDL_Scancode scancode = e.keysym.scancode;
    int k = DeviceKeyOf(scancode);
    if (ModalView* top = m_modal.Top()) {
        if (down && !e.repeat) {
            if (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) {
                top->OnEnter();
            } else if (scancode == SDL_SCANCODE_ESCAPE) {
                top->OnEscape();
            }
        }
        if (!down && k) {
            m_latch.SetDown(k, false);
        }
        return;
    }
    int command = 0;
    if (down && !e.repeat && m_accelerators) {
        command = m_accelerators->CommandFor(AcceleratorKeyOf(scancode, e.keysym.sym),
                                             KeymodFromSdl(e.keysym.mod));
    }
    if (command) {
        m_post({WindowMessage::Kind::Command, command, 0});
    } else if (int unit = down ? ControlCharacter(scancode, e.keysym.mod) : 0) {
        m_post({WindowMessage::Kind::Character, unit, 1});
    }
    if (k) {
        m_latch.SetDown(k, down);
    }
}

// Typed text, input-method text included, as UTF-16 units; key data 1 (one stroke).
void SdlInput::OnText(const char* text) {
    if (!m_modal.Empty()) {
        return;
    }
    for (char16_t unit : Utf8ToUtf16(text)) {
        m_post({WindowMessage::Kind::Character, static_cast<int32_t>(unit), 1});
    }
}

void SdlInput::OnPointer(int x, int y) {
    m_ui.OnPointer(x, y);
    POINT client = m_display.Layout().ToClient(x, y);
    m_latch.SetPointer(client.x, client.y);
}

// A press counts for the game only on the picture, with no box or menu in the way; a
// release always lets the button go.
void SdlInput::OnMouseButton(const SDL_MouseButtonEvent& e) {
    OnPointer(e.x, e.y);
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
    if (m_modal.Empty() && m_display.Layout().OnPicture(e.x, e.y) && !m_ui.WantsMouse()) {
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
