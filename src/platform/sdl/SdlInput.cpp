#include "platform/sdl/SdlInput.h"

#include "lib/Text.h"
#include "platform/PadNames.h"
#include "platform/sdl/SdlKeyMap.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <utility>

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

SdlInput::~SdlInput() {
    for (auto& [id, controller] : m_controllers) {
        SDL_GameControllerClose(controller);
    }
}

void SdlInput::StartText() {
    SDL_StartTextInput();
}

// The controllers connected already come as "added" events of the next pump, as those
// connected later do.
bool SdlInput::StartControllers() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 &&
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::fprintf(stderr, "velmor: no game controllers: %s\n", SDL_GetError());
        return false;
    }
    SDL_GameControllerEventState(SDL_ENABLE);
    return true;
}

void SdlInput::IgnoreControllers(bool ignore) {
    m_ignorePads = ignore;
    if (!ignore) {
        return;
    }
    for (auto& [id, controller] : m_controllers) {
        SDL_GameControllerClose(controller);
    }
    m_controllers.clear();
    ReleasePad();
}

void SdlInput::ReleasePad() {
    for (int k = key::kPadFirst; k < key::kCount; ++k) {
        m_latch.SetDown(k, false);
        m_taken.reset(static_cast<size_t>(k));
    }
    m_stickAxes = {};
    m_stick = {};
    m_ui.ReleasePad();
}

void SdlInput::OnControllerAdded(int deviceIndex) {
    if (m_ignorePads) {
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        std::fprintf(stderr, "velmor: a game controller cannot be opened: %s\n", SDL_GetError());
        return;
    }
    const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (!m_controllers.emplace(id, controller).second) {
        SDL_GameControllerClose(controller); // already open: SDL counts the second opening
    }
}

// A controller pulled out lets its buttons go; those of another still held stay held
// until their own release, which the latch takes as usual.
void SdlInput::OnControllerRemoved(int32_t instance) {
    auto it = m_controllers.find(instance);
    if (it == m_controllers.end()) {
        return;
    }
    SDL_GameControllerClose(it->second);
    m_controllers.erase(it);
    ReleasePad();
}

// Under a box or an open menu the buttons are ImGui's navigation (A chooses, B cancels);
// otherwise Start opens the menu bar and the others are the game's keys.
void SdlInput::OnControllerButton(const SDL_ControllerButtonEvent& e) {
    if (m_ignorePads || m_controllers.count(e.which) == 0 || e.button >= key::kPadButtons) {
        return;
    }
    const int button = e.button;
    const int k = key::kPadFirst + button;
    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    if (!down) {
        if (!m_taken[static_cast<size_t>(k)]) {
            m_latch.SetDown(k, false);
        }
        m_taken.reset(static_cast<size_t>(k));
        m_ui.OnPadButton(button, false);
        return;
    }
    if (ModalView* top = m_modal.Top()) {
        m_taken.set(static_cast<size_t>(k));
        if (top->TakeBinding(k)) {
            return;
        }
        if (button == pad::kB) {
            top->OnEscape();
        } else if (button == pad::kA && !m_ui.NavFocused()) {
            top->OnEnter(); // nothing focused yet: A answers as Enter does
        } else {
            m_ui.OnPadButton(button, true);
        }
        return;
    }
    if (m_ui.MenuOpen()) {
        m_taken.set(static_cast<size_t>(k));
        m_ui.OnPadButton(button, true);
        return;
    }
    if (button == pad::kStart) {
        m_taken.set(static_cast<size_t>(k));
        m_ui.OpenMenuBar();
        return;
    }
    m_latch.SetDown(k, true);
}

void SdlInput::OnControllerAxis(const SDL_ControllerAxisEvent& e) {
    if (m_ignorePads || m_controllers.count(e.which) == 0 || e.axis > SDL_CONTROLLER_AXIS_LEFTY) {
        return;
    }
    m_stickAxes[e.axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1] = e.value;
    StickKeys(m_stickAxes[0], m_stickAxes[1], m_stick);
    m_ui.OnPadStick(m_stick);
    const bool game = m_modal.Empty() && !m_ui.MenuOpen();
    for (size_t i = 0; i < m_stick.size(); ++i) {
        const int k = key::kStickFirst + static_cast<int>(i);
        m_latch.SetDown(k, game && m_stick[i]);
    }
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
    case SDL_CONTROLLERDEVICEADDED:
        OnControllerAdded(e.cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        OnControllerRemoved(e.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        OnControllerButton(e.cbutton);
        break;
    case SDL_CONTROLLERAXISMOTION:
        OnControllerAxis(e.caxis);
        break;
    default:
        break;
    }
}

void SdlInput::ReleaseAll() {
    m_latch.ReleaseAll();
    m_ui.ReleaseButtons();
    m_ui.ReleaseKeys();
    m_ui.ReleasePad();
    m_taken.reset();
    m_stick = {};
    m_altAlone = false; // Alt+Tab away: its release when the window comes back opens nothing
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
    FollowAlt(e);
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

void SdlInput::FollowAlt(const SDL_KeyboardEvent& e) {
    const bool alt =
        e.keysym.scancode == SDL_SCANCODE_LALT || e.keysym.scancode == SDL_SCANCODE_RALT;
    if (!alt) {
        m_altAlone = m_altAlone && e.type == SDL_KEYUP; // another key's release is no use of it
        return;
    }
    if (e.type == SDL_KEYDOWN) {
        m_altAlone = m_altAlone || (!e.repeat && m_modal.Empty() && !m_ui.MenuOpen());
        return;
    }
    if (std::exchange(m_altAlone, false) && m_modal.Empty() && !m_ui.MenuOpen()) {
        m_ui.OpenMenuBar();
    }
}

// Under a box every key is the box's, and Enter and Escape answer it (not their repeats).
// With a menu of the bar open every key is the menu's, which ImGui reads (Escape closes the
// menu). Otherwise an accelerator's key sends its command.
bool SdlInput::TakeKey(const SDL_KeyboardEvent& e) {
    const SDL_Scancode scancode = e.keysym.scancode;
    if (ModalView* top = m_modal.Top()) {
        if (!e.repeat && top->TakeBinding(DeviceKeyOf(scancode))) {
            m_ui.ForgetKey(scancode);
        } else if (!e.repeat &&
                   (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER)) {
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
    m_altAlone = m_altAlone && !down;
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
