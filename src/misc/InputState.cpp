#include "misc/InputState.h"

#include "misc/InputDevice.h"
#include "misc/KeyBindings.h"
#include "misc/Settings.h"
#include "platform/PadNames.h"
#include "platform/Platform.h"

#include <algorithm>

namespace velmor {

namespace {

struct KeyBit {
    int key;
    uint32_t bit;
};

// The device keys and the bits they set, besides the keys bound to actions (below).
constexpr KeyBit kKeyTable[] = {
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
    {key::kTab, kNextItemBit},
    {key::kKeypad1, kKeypad1Bit},
    {key::kKeypad3, kKeypad3Bit},
    // A controller's d-pad and left stick as the cursor keys.
    {key::kPadFirst + pad::kDpadUp, kUpBit},
    {key::kPadFirst + pad::kDpadDown, kDownBit},
    {key::kPadFirst + pad::kDpadLeft, kLeftBit},
    {key::kPadFirst + pad::kDpadRight, kRightBit},
    {key::kStickFirst, kUpBit},
    {key::kStickFirst + 1, kDownBit},
    {key::kStickFirst + 2, kLeftBit},
    {key::kStickFirst + 3, kRightBit},
};

// The bit each bound action sets, in the order of Action; the skip keys set a Ctrl key's.
constexpr uint32_t kActionBits[kActionCount] = {
    kConfirmBit,   kCancelBit,    kLeftCtrlBit, kAutoBit,       kBacklogBit,
    kQuickSaveBit, kQuickLoadBit, kStepBackBit, kFullScreenBit, kQuitBit,
};

constexpr int32_t kClientWidth = 800;
constexpr int32_t kClientHeight = 600;
constexpr uint32_t kCtrlBits = kLeftCtrlBit | kRightCtrlBit;
constexpr int kKeyboardKeys = 256;
// How long Ctrl is held alone before it is the skip key: longer than a hand takes from Ctrl
// to the key it goes with.
constexpr uint32_t kSkipKeyDelayMs = 250;

bool g_typed = false; // a character arrived since the previous sample

// The Ctrl keys as the skip key. Ctrl is also the modifier of Ctrl+Z: held with another key,
// or through a menu command it sent, it is not the skip key until it is let go; and held
// alone it skips only after kSkipKeyDelayMs, so the moment between Ctrl and Z skips nothing.
struct CtrlKey {
    bool down = false;     // a Ctrl key is down
    uint32_t since = 0;    // when it went down, in platform milliseconds
    bool modifier = false; // it went with another key or a menu command
    bool skipping = false; // it is the skip key
};
CtrlKey g_ctrl;
bool g_commandSent = false; // a menu command came since the previous sample

bool IsSkipKey(int k) {
    const KeyList& keys = GetSettings().bindings.Keys(Action::Skip);
    return std::find(keys.begin(), keys.end(), k) != keys.end();
}

bool OtherKeyDown(const InputDevice& device) {
    for (int k = 0; k < kKeyboardKeys; ++k) {
        if (!IsSkipKey(k) && device.IsDown(k)) {
            return true;
        }
    }
    return false;
}

// Takes the Ctrl bits out of `state` while Ctrl is not the skip key; the sample in which it
// becomes the skip key presses it.
void FilterCtrl(InputState& state, const InputDevice& device) {
    const uint32_t ctrl = state.held & kCtrlBits;
    const uint32_t now = HasPlatform() ? GetPlatform().Milliseconds() : 0;
    if (ctrl == 0) {
        if (!g_ctrl.skipping) {
            state.released &= ~kCtrlBits;
        }
        g_ctrl = CtrlKey{};
        g_commandSent = false;
        return;
    }
    if (!g_ctrl.down) {
        g_ctrl.down = true;
        g_ctrl.since = now;
    }
    g_ctrl.modifier = g_ctrl.modifier || g_commandSent || OtherKeyDown(device);
    g_commandSent = false;
    const bool wasSkipping = g_ctrl.skipping;
    g_ctrl.skipping = !g_ctrl.modifier && now - g_ctrl.since >= kSkipKeyDelayMs;
    if (!g_ctrl.skipping) {
        state.held &= ~kCtrlBits;
        state.pressed &= ~kCtrlBits;
        state.repeated &= ~kCtrlBits;
    } else if (!wasSkipping) {
        state.pressed |= ctrl;
    }
}

// Adds `bit` for device key `k` to the record; a controller's keys count only while
// controllers are not ignored.
void SampleKey(InputState& state, const InputDevice& device, int k, uint32_t bit, bool pads) {
    if (!pads && k >= key::kPadFirst) {
        return;
    }
    state.held |= device.IsDown(k) ? bit : 0;
    state.pressed |= device.IsPressed(k) ? bit : 0;
    state.released |= device.IsReleased(k) ? bit : 0;
    state.repeated |= device.IsRepeat(k) ? bit : 0;
}

} // namespace

InputState& GetInputState() {
    static InputState state;
    return state;
}

void SampleInput(InputState& state) {
    InputDevice& device = GetInputDevice();
    device.Update();
    state.held = state.pressed = state.released = state.repeated = 0;
    const SettingsRecord& settings = GetSettings();
    const bool pads = settings.ignoreControllers == 0;
    for (const KeyBit& entry : kKeyTable) {
        SampleKey(state, device, entry.key, entry.bit, pads);
    }
    // The keys bound to the actions; the right-hand Ctrl keys keep the right Ctrl key's bit.
    for (int a = 0; a < kActionCount; ++a) {
        for (int k : settings.bindings.Keys(static_cast<Action>(a))) {
            const bool right =
                a == static_cast<int>(Action::Skip) && (k == key::kRightCtrl || k == key::kKeypad9);
            SampleKey(state, device, k, right ? kRightCtrlBit : kActionBits[a], pads);
        }
    }
    int32_t x = device.MouseX();
    int32_t y = device.MouseY();
    bool inside = x >= 0 && x < kClientWidth && y >= 0 && y < kClientHeight;
    if (inside) {
        state.mouseX = x;
        state.mouseY = y;
    }
    state.wheel = device.Wheel();
    FilterCtrl(state, device);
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

void NoteMenuCommand() {
    g_commandSent = true;
}

void NoteCharacter(uint16_t character, int32_t data) {
    InputState& state = GetInputState();
    state.character = character;
    state.characterData = data;
    g_typed = true;
}

} // namespace velmor
