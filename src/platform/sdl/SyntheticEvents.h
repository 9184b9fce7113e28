// Puts made-up keyboard, mouse and window events into SDL's queue, as the window system
// would deliver them, so tests drive the SDL backend without a person at the keys.
#pragma once

namespace velmor {

class SyntheticEvents {
public:
    enum class Window { Close, FocusGained, FocusLost, Exposed };

    // `scancode` as SdlKeyMap's ScancodeFromName gives it, `mods` keymod flags; `repeat`: the
    // keyboard's repeat of a key held down.
    static void Key(int scancode, bool down, unsigned mods = 0, bool repeat = false);
    // Down and up.
    static void Stroke(int scancode, unsigned mods = 0);
    // Down and up after `ms` milliseconds, from SDL's timer thread: reaches a nested
    // loop that is already running.
    static void StrokeAfter(int scancode, unsigned ms);
    static void Text(const char* utf8);
    // Window coordinates.
    static void Motion(int x, int y);
    // `button` 0 left, 1 right, 2 middle.
    static void Button(int button, bool down, int x, int y);
    static void Wheel(int notches);
    static void WindowEvent(Window event);
    static void Quit();
};

// A game controller made up with SDL's virtual joysticks, connected and pulled out at any
// moment: its buttons (PadNames.h numbers) and left stick are set here and reach the
// backend with the next event pump, as a real controller's would. Safe from another thread.
class VirtualController {
public:
    VirtualController() = default;
    ~VirtualController() { Detach(); }
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    // Connects it (initialising SDL's joysticks when they are not yet); false when SDL
    // refuses.
    bool Attach();
    void SetButton(int button, bool down);
    // Axis 0 left x, 1 left y; -32768 to 32767.
    void SetAxis(int axis, int value);
    // Pulls it out; nothing when it is not connected.
    void Detach();

private:
    int m_index = -1;
    void* m_joystick = nullptr; // SDL_Joystick
};

} // namespace velmor
