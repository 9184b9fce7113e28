// The per-frame input record: DoFrame samples it once per frame, and every screen
// reads the player's keys, buttons and mouse from it through named bit groups.
#pragma once

#include <cstdint>

namespace velmor {

// One bit per key group of the key table.
constexpr uint32_t kUpBit = 0x1;       // cursor up, keypad 8
constexpr uint32_t kDownBit = 0x2;     // cursor down, keypad 2
constexpr uint32_t kLeftBit = 0x4;     // cursor left, keypad 4
constexpr uint32_t kRightBit = 0x8;    // cursor right, keypad 6
constexpr uint32_t kConfirmBit = 0x10; // Enter, keypad Enter, Space
constexpr uint32_t kCancelBit = 0x20;  // Escape, keypad 0
constexpr uint32_t kKeypad1Bit = 0x40;
constexpr uint32_t kKeypad3Bit = 0x80;
constexpr uint32_t kNextItemBit = 0x100; // Tab: the next item of a menu, in order
// The actions a controller's buttons give at a page wait (and the keys bound to them).
constexpr uint32_t kAutoBit = 0x200;         // auto mode on and off
constexpr uint32_t kBacklogBit = 0x400;      // open the backlog
constexpr uint32_t kQuickSaveBit = 0x800;    // quick save
constexpr uint32_t kStepBackBit = 0x8000;    // step back a page, as Ctrl+Z
constexpr uint32_t kQuickLoadBit = 0x40000;  // quick load
constexpr uint32_t kFullScreenBit = 0x80000; // full screen and back, as Alt+Enter
constexpr uint32_t kLeftButtonBit = 0x1000;
constexpr uint32_t kRightButtonBit = 0x2000;
constexpr uint32_t kMiddleButtonBit = 0x4000;
// The skip key: Ctrl held alone for a moment (not Ctrl+Z). Left Ctrl, keypad 7.
constexpr uint32_t kLeftCtrlBit = 0x10000;
constexpr uint32_t kRightCtrlBit = 0x20000; // right Ctrl, keypad 9
constexpr uint32_t kQuitBit = 0x10000000;   // F12
constexpr uint32_t kTypedBit = 0x40000000;  // in held: a character was typed

// Named groups.
constexpr uint32_t kClickBits = 0x3030; // mouse buttons, confirm and cancel keys
constexpr uint32_t kSkipBits = 0x32000; // the Ctrl keys and the right button
constexpr uint32_t kMouseBits = 0x7000; // the three mouse buttons
// The keys that move the light between the items of a menu.
constexpr uint32_t kNavigateBits = kUpBit | kDownBit | kLeftBit | kRightBit | kNextItemBit;

struct InputState {
    uint32_t held = 0;         // keys and buttons down now
    uint32_t pressed = 0;      // went down since the previous sample
    uint32_t released = 0;     // went up since the previous sample
    uint32_t repeated = 0;     // key repeat fired in this sample
    uint16_t character = 0;    // the last character typed; sampling keeps it
    int32_t characterData = 0; // that character's key data; sampling keeps it
    int32_t mouseX = 0;        // last cursor position inside the 800 x 600 client area
    int32_t mouseY = 0;
    int32_t wheel = 0; // wheel movement of this sample
};

// The one input record of the process.
InputState& GetInputState();

// Polls the input device and rebuilds `state` from it.
void SampleInput(InputState& state);

// Called by the window's message handler for every menu command (the accelerators' too): a
// Ctrl held for it (Ctrl+Z) is not the skip key until it is let go.
void NoteMenuCommand();

// Called by the window's message handler for every typed character: stores it in
// the process's record and marks the next sample with kTypedBit.
void NoteCharacter(uint16_t character, int32_t data);

} // namespace velmor
