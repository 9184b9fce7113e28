// The keyboard as the game's input device numbers it: SDL scancodes turned into the
// scan codes of a PC keyboard's set 1 (0x1C Enter, 0x1D left Ctrl, 0xC8 cursor up ...),
// through the usage table of platform/UsageKeyMap.h for the keyboard's own keys, and
// SDL's keys and modifiers turned into those of the accelerator table.
#pragma once

#include "platform/AcceleratorTable.h"

#include <span>

namespace velmor {

struct KeyMapEntry {
    int scancode; // SDL_Scancode
    int key;      // the device key number, 1-255
};

// Every mapped scancode, one entry each: the keyboard page's, then the media and browser
// keys that SDL numbers itself. Scancodes that PC keyboards report for one key under two
// names (the ISO "#" key and backslash) share a number on purpose.
std::span<const KeyMapEntry> KeyMapTable();

// The device key number of an SDL scancode; 0 for a key the device does not know.
int DeviceKeyOf(int scancode);

// SDL's scancode for a key name such as "Return" or "Keypad 7"; 0 when unknown.
int ScancodeFromName(const char* name);

// The accelerator key (accelkey::, a letter or a digit) of an SDL key; 0 for a key that
// can be none. `keycode` is the key's SDL keycode under the current layout: letters and
// digits follow the layout, while both Enter keys and the function keys go by their
// place.
int AcceleratorKeyOf(int scancode, int keycode);

// SDL's modifier state (SDL_Keymod) as keymod flags.
unsigned KeymodFromSdl(unsigned sdlMods);

} // namespace velmor
