// The keyboard as the game's input device numbers it: SDL scancodes turned into the
// scan codes of a PC keyboard's set 1 (0x1C Enter, 0x1D left Ctrl, 0xC8 cursor up ...),
// and the window's accelerator keys turned into their commands.
#pragma once

#include <span>

namespace velmor {

struct KeyMapEntry {
    int scancode; // SDL_Scancode
    int key;      // the device key number, 1-255
};

// Every mapped scancode, one entry each. Scancodes that PC keyboards report for one
// key under two names (the ISO "#" key and backslash) share a number on purpose.
std::span<const KeyMapEntry> KeyMapTable();

// The device key number of an SDL scancode; 0 for a key the device does not know.
int DeviceKeyOf(int scancode);

// SDL's scancode for a key name such as "Return" or "Keypad 7"; 0 when unknown.
int ScancodeFromName(const char* name);

// Modifier flags of an accelerator, independent of SDL's bit layout.
namespace keymod {
constexpr unsigned kShift = 1;
constexpr unsigned kCtrl = 2;
constexpr unsigned kAlt = 4;
} // namespace keymod

// The command an accelerator key sends (Alt+Enter 40001, Ctrl+Z 40012, F10 40002);
// 0 when the key is no accelerator. `keycode` is the key's SDL keycode under the
// current layout (letters follow the layout), `mods` keymod flags.
int AcceleratorCommand(int scancode, int keycode, unsigned mods);

// SDL's modifier state (SDL_Keymod) as keymod flags.
unsigned KeymodFromSdl(unsigned sdlMods);

} // namespace velmor
