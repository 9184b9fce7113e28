#include "misc/InputState.h"

#include "misc/InputDevice.h"
#include "platform/Platform.h"

namespace velmor {

namespace {

struct KeyBit {
    int key;
    uint32_t bit;
};

// The device keys and the bits they set.
constexpr KeyBit kKeyTable[22] = {
    {key::kMouseLeft, kLeftButtonBit},
    {key::kMouseRight, kRightButtonBit},
    {key::kMouseMiddle, kMiddleButtonBit},
    {key::kUp, kUpBit},
    {key::kKeypad8, kUpBit},
    {key::kDown, kDownBit},
    {key::kKeypad2, kDownBit},
    {key::kLeft, kLeftBit},
    {key::kKeypad4, kLeftBit},
    {key::kRight, kRightBit},
    {key::kKeypad6, kRightBit},
    {key::kKeypadEnter, kConfirmBit},
    {key::kEnter, kConfirmBit},
    {key::kEscape, kCancelBit},
    {key::kKeypad0, kCancelBit},
    {key::kKeypad1, kKeypad1Bit},
    {key::kKeypad3, kKeypad3Bit},
    {key::kKeypad7, kLeftCtrlBit},
    {key::kLeftCtrl, kLeftCtrlBit},
    {key::kKeypad9, kRightCtrlBit},
    {key::kRightCtrl, kRightCtrlBit},
    {key::kF12, kQuitBit},
};

constexpr int32_t kClientWidth = 800;
constexpr int32_t kClientHeight = 600;

bool g_typed = false; // a character arrived since the previous sample

} // namespace

InputState& GetInputState() {
    static InputState state;
    return state;
}

void SampleInput(InputState& state) {
    InputDevice& device = GetInputDevice();
    device.Update();
    state.held = state.pressed = state.released = state.repeated = 0;
    for (const KeyBit& entry : kKeyTable) {
        state.held |= device.IsDown(entry.key) ? entry.bit : 0;
        state.pressed |= device.IsPressed(entry.key) ? entry.bit : 0;
        state.released |= device.IsReleased(entry.key) ? entry.bit : 0;
        state.repeated |= device.IsRepeat(entry.key) ? entry.bit : 0;
    }
    int32_t x = device.MouseX();
    int32_t y = device.MouseY();
    bool inside = x >= 0 && x < kClientWidth && y >= 0 && y < kClientHeight;
    if (inside) {
        state.mouseX = x;
        state.mouseY = y;
    }
    state.wheel = device.Wheel();
    if (!inside) {
        // Buttons clicked outside the picture (on the menu bar, beside the window)
        // are not the game's; a release is still reported so nothing stays held.
        state.held &= ~kMouseBits;
        state.pressed &= ~kMouseBits;
        state.repeated &= ~kMouseBits;
    }
    if (g_typed) {
        state.held |= kTypedBit;
        g_typed = false;
    }
}

void NoteCharacter(uint16_t character, int32_t data) {
    InputState& state = GetInputState();
    state.character = character;
    state.characterData = data;
    g_typed = true;
}

} // namespace velmor
