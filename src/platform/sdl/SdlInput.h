// The keyboard and mouse of the window: their SDL events turned into the game's input
// (device key numbers latched until the game reads them, the pointer in client
// coordinates, the wheel), into the messages of accelerators and typed characters, and
// under a box into the box's Enter and Escape. What the menu bar, a box or an accelerator
// takes does not reach the game: a key pressed for a box, a menu or an accelerator stays
// theirs until it is released, so neither its repeats, nor the text it types, nor its
// release reach the game.
#pragma once

#include "platform/AcceleratorTable.h"
#include "platform/InputLatch.h"
#include "platform/Platform.h"
#include "platform/sdl/ModalStack.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlUi.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

union SDL_Event;
struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;
struct SDL_ControllerButtonEvent;
struct SDL_ControllerAxisEvent;
struct _SDL_GameController;

namespace velmor {

class SdlInput {
public:
    // Queues a window message for the game.
    using Post = std::function<void(const WindowMessage&)>;

    // The display, the UI and the boxes must outlive the input.
    SdlInput(const SdlDisplay& display, SdlUi& ui, const ModalStack& modal, Post post)
        : m_display(display), m_ui(ui), m_modal(modal), m_post(std::move(post)) {}

    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Lets the window's text events come: typed text and input-method words.
    void StartText();
    // Starts SDL's game controllers: those connected now and later are opened as they come
    // (SDL's own mapping database, with SDL_GAMECONTROLLERCONFIG's). False when SDL has no
    // controller support here; the keyboard and mouse work on without it.
    bool StartControllers();
    // Ignores every controller from now on (a faulty device that sends input by itself):
    // they are closed and their buttons go up.
    void IgnoreControllers(bool ignore);
    // How many controllers are open.
    size_t Controllers() const { return m_controllers.size(); }
    // Keys of `accelerators` (none: none) send their commands. The table stays the caller's.
    void SetAccelerators(const AcceleratorTable* accelerators) { m_accelerators = accelerators; }
    // Takes a keyboard, text, mouse or wheel event; leaves every other event alone.
    void Handle(const SDL_Event& e);
    // Every key and button goes up at once: the window lost the focus.
    void ReleaseAll();
    // The window has just switched between full screen and a window: the buttons held go up
    // for the game, and a button pressed before the next event pump has ended was aimed at
    // the picture as it lay before the switch, so it is not the game's.
    void DisplaySwitched();
    // The window's events of one pump are handed over between these two calls.
    void BeginPump();
    void EndPump() { m_switching = false; }
    // The input as the game reads it once a frame.
    void Read(RawInput& out) { m_latch.Read(out); }

private:
    void OnKey(const SDL_KeyboardEvent& e);
    // Alt tapped alone opens the menu bar, as on the system the game came from.
    void FollowAlt(const SDL_KeyboardEvent& e);
    // Gives a key's press to a box, the open menu or an accelerator; false when it is the
    // game's.
    bool TakeKey(const SDL_KeyboardEvent& e);
    void OnText(const char* text);
    POINT ToPixels(int x, int y) const;
    void OnPointer(POINT at);
    void OnMouseButton(const SDL_MouseButtonEvent& e);
    void OnWheel(int notches);
    void OnControllerAdded(int deviceIndex);
    void OnControllerRemoved(int32_t instance);
    void OnControllerButton(const SDL_ControllerButtonEvent& e);
    void OnControllerAxis(const SDL_ControllerAxisEvent& e);
    // Every controller key goes up: a controller went, or controllers are ignored.
    void ReleasePad();

    const SdlDisplay& m_display;
    SdlUi& m_ui;
    const ModalStack& m_modal;
    Post m_post;
    const AcceleratorTable* m_accelerators = nullptr;
    InputLatch m_latch;
    // Device keys pressed for a box, a menu or an accelerator and not yet released.
    std::bitset<key::kCount> m_taken;
    // The last key pressed was taken: the text it types is not the game's either.
    bool m_lastKeyTaken = false;
    // Alt went down and no other key or button since: its release opens the menu bar.
    bool m_altAlone = false;
    // The open controllers by their joystick instance id.
    std::map<int32_t, _SDL_GameController*> m_controllers;
    bool m_ignorePads = false;
    std::array<int32_t, 2> m_stickAxes{}; // the left stick's x and y
    std::array<bool, 4> m_stick{};        // its directions held: up, down, left, right
    bool m_switched = false;              // the display switched since the last pump
    bool m_switching = false;             // this pump brings the events of a display switch
};

} // namespace velmor
