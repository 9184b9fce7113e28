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

} // namespace velmor
