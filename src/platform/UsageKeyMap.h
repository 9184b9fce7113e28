// The keyboard as the game's input device numbers it, without a window system: the keys of
// the USB keyboard page (HID usage ids: 0x04 A, 0x28 Enter, 0x52 cursor up ...) against the
// scan codes of a PC keyboard's set 1 (0x1E A, 0x1C Enter, 0xC8 cursor up ...). SDL numbers
// the keys of that page by their usage ids, so its scancodes look up here unchanged.
#pragma once

#include <span>

namespace velmor {

// Usage ids of the keyboard page that the window backend checks its numbering against.
namespace usage {
constexpr int kA = 0x04;
constexpr int kZ = 0x1D;
constexpr int k1 = 0x1E;
constexpr int kEnter = 0x28;
constexpr int kEscape = 0x29;
constexpr int kF1 = 0x3A;
constexpr int kF12 = 0x45;
constexpr int kUp = 0x52;
constexpr int kKeypadEnter = 0x58;
constexpr int kInternational1 = 0x87; // the Japanese "ro" key
constexpr int kLeftCtrl = 0xE0;
constexpr int kRightGui = 0xE7; // the last key of the page
constexpr int kCount = 0xE8;    // usage ids of keys lie below
} // namespace usage

struct UsageKeyEntry {
    int usage; // the key's usage id on the keyboard page
    int key;   // the device key number, 1-255
};

// Every mapped key, one entry each. The ISO "#" key and backslash, which PC keyboards
// report as one key under two usages, share a number on purpose.
std::span<const UsageKeyEntry> UsageKeyTable();

// The device key number of a keyboard-page usage id; 0 for a key the device does not know.
int DeviceKeyOfUsage(int id);

} // namespace velmor
