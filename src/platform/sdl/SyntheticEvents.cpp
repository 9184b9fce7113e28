/*
 * Builds keyboard, text, mouse, wheel, window and quit events the way SDL fills them in and pushes
 * each onto SDL's event queue, stamped with the window that holds the keyboard focus, so the
 * backend's pump reads them like real input. All of these are static and keep no state.
 * VirtualController, below, instead attaches an SDL virtual joystick and sets its buttons and
 * axes; those changes reach the program as controller events when the joysticks are next updated.
 * Attach must succeed before SetButton or SetAxis do anything; Detach closes the joystick and then
 * detaches it.
 */
#include "platform/sdl/SyntheticEvents.h"

#include "platform/sdl/SdlKeyMap.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

namespace velmor {

namespace {

// Only the left-hand SDL modifier bits are set, so a shifted key looks as if it were pressed with
// left Shift.
Uint16 SdlMods(unsigned mods) {
    Uint16 out = 0;
    out |= (mods & keymod::kShift) ? KMOD_LSHIFT : 0;
    out |= (mods & keymod::kCtrl) ? KMOD_LCTRL : 0;
    out |= (mods & keymod::kAlt) ? KMOD_LALT : 0;
    return out;
}

// Returns 0 when no window has the keyboard focus, so the event carries no window.
Uint32 WindowId() {
    SDL_Window* window = SDL_GetKeyboardFocus();
    return window ? SDL_GetWindowID(window) : 0;
}

} // namespace

void SyntheticEvents::Key(int scancode, bool down, unsigned mods, bool repeat) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.windowID = WindowId();
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    // The key code comes from the current keyboard layout's mapping of the scancode, as SDL would
    // give it for a real press.
    e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    e.key.keysym.mod = SdlMods(mods);
    SDL_PushEvent(&e);
}

void SyntheticEvents::Stroke(int scancode, unsigned mods) {
    // Both events go into the queue together, so one pump delivers the press and the release in
    // the same frame.
    Key(scancode, true, mods);
    Key(scancode, false, mods);
}

void SyntheticEvents::StrokeAfter(int scancode, unsigned ms) {
    // The lambda captures nothing, so it converts to SDL's timer callback; returning 0 makes the
    // timer fire only once, and the stroke it sends has no modifiers.
    auto fire = [](Uint32, void* param) -> Uint32 {
        Stroke(static_cast<int>(reinterpret_cast<intptr_t>(param)));
        return 0;
    };
    // The scancode travels inside the callback's pointer argument, so nothing has to be allocated
    // or kept alive until the timer fires.
    SDL_AddTimer(ms, fire, reinterpret_cast<void*>(static_cast<intptr_t>(scancode)));
}

void SyntheticEvents::Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId();
    // At most one byte less than the buffer is copied; the zeroed event supplies the terminator,
    // so longer text is cut short.
    std::strncpy(e.text.text, utf8, sizeof(e.text.text) - 1);
    SDL_PushEvent(&e);
}

void SyntheticEvents::Motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void SyntheticEvents::Button(int button, bool down, int x, int y) {
    static const Uint8 kButtons[] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowId();
    // An index outside 0..2 falls back to the left button.
    e.button.button = kButtons[button < 0 || button > 2 ? 0 : button];
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void SyntheticEvents::Wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = WindowId();
    // Positive notches scroll away from the user, as with SDL's normal wheel direction.
    e.wheel.y = notches;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
}

void SyntheticEvents::WindowEvent(Window event) {
    static const Uint8 kEvents[] = {SDL_WINDOWEVENT_CLOSE, SDL_WINDOWEVENT_FOCUS_GAINED,
                                    SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_EXPOSED};
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    // The table follows the order of the Window enum, which this indexing depends on.
    e.window.event = kEvents[static_cast<int>(event)];
    SDL_PushEvent(&e);
}

void SyntheticEvents::Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

} // namespace velmor

namespace velmor {

// Every button of SDL's game controllers and the two axes of the left stick, so that SDL
// maps the virtual joystick's buttons and axes one to one onto the controller's.
bool VirtualController::Attach() {
    if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
        return false;
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 2;
    // Buttons 0 through DPAD_RIGHT; with a mask of 1u << n minus 1, every one of them is declared
    // present.
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.button_mask = (1u << desc.nbuttons) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_LEFTX) | (1u << SDL_CONTROLLER_AXIS_LEFTY);
    desc.name = "velmor virtual controller";
    m_index = SDL_JoystickAttachVirtualEx(&desc);
    if (m_index < 0) {
        return false;
    }
    m_joystick = SDL_JoystickOpen(m_index);
    return m_joystick != nullptr;
}

void VirtualController::SetButton(int button, bool down) {
    if (m_joystick) {
        // Does nothing until Attach has opened the joystick.
        SDL_JoystickSetVirtualButton(static_cast<SDL_Joystick*>(m_joystick), button, down ? 1 : 0);
    }
}

void VirtualController::SetAxis(int axis, int value) {
    if (m_joystick) {
        SDL_JoystickSetVirtualAxis(static_cast<SDL_Joystick*>(m_joystick), axis,
                                   static_cast<Sint16>(value));
    }
}

void VirtualController::Detach() {
    if (m_joystick) {
        // The joystick is closed before it is detached.
        SDL_JoystickClose(static_cast<SDL_Joystick*>(m_joystick));
        m_joystick = nullptr;
    }
    if (m_index >= 0) {
        // The index counts among the joysticks connected now: find ours again by its
        // being virtual, which no other joystick of a test is.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i) {
            if (SDL_JoystickIsVirtual(i)) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        }
        m_index = -1;
    }
}

} // namespace velmor
