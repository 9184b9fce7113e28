#include "platform/sdl/SyntheticEvents.h"

#include "platform/sdl/SdlKeyMap.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

namespace velmor {

namespace {

Uint16 SdlMods(unsigned mods) {
    Uint16 out = 0;
    out |= (mods & keymod::kShift) ? KMOD_LSHIFT : 0;
    out |= (mods & keymod::kCtrl) ? KMOD_LCTRL : 0;
    out |= (mods & keymod::kAlt) ? KMOD_LALT : 0;
    return out;
}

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
    e.key.keysym.sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    e.key.keysym.mod = SdlMods(mods);
    SDL_PushEvent(&e);
}

void SyntheticEvents::Stroke(int scancode, unsigned mods) {
    Key(scancode, true, mods);
    Key(scancode, false, mods);
}

void SyntheticEvents::StrokeAfter(int scancode, unsigned ms) {
    auto fire = [](Uint32, void* param) -> Uint32 {
        Stroke(static_cast<int>(reinterpret_cast<intptr_t>(param)));
        return 0;
    };
    SDL_AddTimer(ms, fire, reinterpret_cast<void*>(static_cast<intptr_t>(scancode)));
}

void SyntheticEvents::Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = WindowId();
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
    e.window.event = kEvents[static_cast<int>(event)];
    SDL_PushEvent(&e);
}

void SyntheticEvents::Quit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

} // namespace velmor
