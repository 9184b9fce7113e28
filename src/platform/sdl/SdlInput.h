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

#include <bitset>
#include <functional>
#include <utility>

union SDL_Event;
struct SDL_KeyboardEvent;
struct SDL_MouseButtonEvent;

namespace velmor {

class SdlInput {
public:
    // Queues a window message for the game.
    using Post = std::function<void(const WindowMessage&)>;

    // The display, the UI and the boxes must outlive the input.
    SdlInput(const SdlDisplay& display, SdlUi& ui, const ModalStack& modal, Post post)
        : m_display(display), m_ui(ui), m_modal(modal), m_post(std::move(post)) {}

    // Lets the window's text events come: typed text and input-method words.
    void StartText();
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
    // Gives a key's press to a box, the open menu or an accelerator; false when it is the
    // game's.
    bool TakeKey(const SDL_KeyboardEvent& e);
    void OnText(const char* text);
    POINT ToPixels(int x, int y) const;
    void OnPointer(POINT at);
    void OnMouseButton(const SDL_MouseButtonEvent& e);
    void OnWheel(int notches);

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
    bool m_switched = false;  // the display switched since the last pump
    bool m_switching = false; // this pump brings the events of a display switch
};

} // namespace velmor
