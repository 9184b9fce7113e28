/*
 * Checks the SDL key map from three sides: key names map through their scancodes to device key
 * numbers, the whole table stays within 1 to 255 with only one shared number, and accelerator keys
 * come from the typed character for letters and from the physical key for the rest. Out-of-range
 * scancodes map to 0.
 */
#include "platform/sdl/SdlKeyMap.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace velmor {
namespace {

TEST(SdlKeyMapTest, EveryKeyOfTheInputRecordHasItsDeviceNumber) {
    const std::pair<const char*, int> cases[] = {
        {"Escape", key::kEscape},
        {"Return", key::kEnter},
        {"Left Ctrl", key::kLeftCtrl},
        {"Right Ctrl", key::kRightCtrl},
        {"Space", key::kSpace},
        {"F1", key::kF1},
        {"F10", key::kF1 + 9},
        {"F11", key::kF11},
        {"F12", key::kF12},
        {"Keypad 0", key::kKeypad0},
        {"Keypad 1", key::kKeypad1},
        {"Keypad 2", key::kKeypad2},
        {"Keypad 3", key::kKeypad3},
        {"Keypad 4", key::kKeypad4},
        {"Keypad 5", key::kKeypad5},
        {"Keypad 6", key::kKeypad6},
        {"Keypad 7", key::kKeypad7},
        {"Keypad 8", key::kKeypad8},
        {"Keypad 9", key::kKeypad9},
        {"Keypad Enter", key::kKeypadEnter},
        {"Up", key::kUp},
        {"Down", key::kDown},
        {"Left", key::kLeft},
        {"Right", key::kRight},
        {"Insert", key::kInsert},
        {"A", 0x1E},
        {"Q", 0x10},
        {"Z", 0x2C},
        {"M", 0x32},
        {"1", 0x02},
        {"0", 0x0B},
        {"Left Shift", 0x2A},
        {"Right Alt", 0xB8},
        {"Delete", 0xD3},
        {"Keypad .", 0x53},
        {"Keypad /", 0xB5},
    };
    for (auto [name, number] : cases) {
        int scancode = ScancodeFromName(name);
        // A zero scancode means the name was not found; ASSERT ends the whole test here, so a bad
        // name never reaches DeviceKeyOf.
        ASSERT_NE(scancode, 0) << name;
        EXPECT_EQ(DeviceKeyOf(scancode), number) << name;
    }
}

TEST(SdlKeyMapTest, NumbersAreSharedOnlyWhereMeantAndUnknownKeysAreNone) {
    std::map<int, int> uses;
    for (const KeyMapEntry& e : KeyMapTable()) {
        EXPECT_GT(e.key, 0);
        EXPECT_LT(e.key, 256);
        ++uses[e.key];
    }
    // Counts are keyed by device number, so two table entries giving the same number show up as a
    // count of 2.
    for (auto [number, count] : uses) {
        // 0x2B is the only number allowed on two entries; any other repeat fails and prints the
        // number in hex.
        EXPECT_EQ(count, number == 0x2B ? 2 : 1) << std::hex << number;
    }
    EXPECT_GE(KeyMapTable().size(), 104u); // a full PC keyboard
    // Zero, negative and far-too-large scancodes all give 0, so a lookup never reads outside the
    // table.
    EXPECT_EQ(DeviceKeyOf(0), 0);
    EXPECT_EQ(DeviceKeyOf(-5), 0);
    EXPECT_EQ(DeviceKeyOf(100000), 0);
}

TEST(SdlKeyMapTest, AcceleratorKeysFollowTheLayoutForLettersAndThePlaceForTheRest) {
    const struct {
        const char* scancode;
        int keycode;
        int key;
    } cases[] = {
        {"Return", '\r', accelkey::kEnter},
        {"Keypad Enter", 0x40000058, accelkey::kEnter},
        {"F1", 0x4000003A, accelkey::kF1},
        {"F10", 0x40000043, accelkey::kF1 + 9},
        {"F12", 0x40000045, accelkey::kF1 + 11},
        {"Z", 'z', 'Z'},
        {"Y", 'z', 'Z'}, // a German keyboard has its Z where others have the Y
        {"Z", 'y', 'Y'},
        {"1", '1', '1'},
        {"Escape", 0x1B, 0},
        {"Left Ctrl", 0x400000E0, 0},
    };
    for (const auto& c : cases) {
        // Return and Keypad Enter both give kEnter whatever their keycodes. For Y and Z only the
        // keycode decides. Escape and Left Ctrl give 0: no accelerator.
        EXPECT_EQ(AcceleratorKeyOf(ScancodeFromName(c.scancode), c.keycode), c.key)
            << c.scancode << " " << c.keycode;
    }
}

} // namespace
} // namespace velmor
