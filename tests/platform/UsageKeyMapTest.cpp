/*
 * Tests DeviceKeyOfUsage, which turns a keyboard-page usage id into the device's key number, and
 * the UsageKeyTable beside it. Ids that are no key of the device give 0. The table test checks
 * that every entry maps back through the function. It also checks that only one pair of usages
 * shares a device number.
 */
#include "platform/UsageKeyMap.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <map>

namespace velmor {
namespace {

TEST(UsageKeyMapTest, KeysOfTheKeyboardPageHaveTheirDeviceNumbers) {
    const struct {
        int usage;
        int key;
        const char* name;
    } cases[] = {
        {0x29, key::kEscape, "Escape"},
        {0x28, key::kEnter, "Enter"},
        {0x58, key::kKeypadEnter, "keypad Enter"},
        {0xE0, key::kLeftCtrl, "left Ctrl"},
        {0xE4, key::kRightCtrl, "right Ctrl"},
        {0xE1, key::kLeftShift, "left Shift"},
        {0xE5, key::kRightShift, "right Shift"},
        {0xE2, key::kLeftAlt, "left Alt"},
        {0xE6, key::kRightAlt, "right Alt"},
        {0x2C, key::kSpace, "Space"},
        {0x3A, key::kF1, "F1"},
        {0x43, key::kF1 + 9, "F10"},
        {0x44, key::kF11, "F11"}, // F11 and F12 lie apart from F1-F10 on the device
        {0x45, key::kF12, "F12"},
        {0x62, key::kKeypad0, "keypad 0"}, // the keypad's usages run 1-9, 0
        {0x59, key::kKeypad1, "keypad 1"},
        {0x5D, key::kKeypad5, "keypad 5"},
        {0x61, key::kKeypad9, "keypad 9"},
        {0x52, key::kUp, "cursor up"},
        {0x51, key::kDown, "cursor down"},
        {0x50, key::kLeft, "cursor left"},
        {0x4F, key::kRight, "cursor right"},
        {0x49, key::kInsert, "Insert"},
        {0x04, 0x1E, "A"},
        {0x14, 0x10, "Q"},
        {0x1D, 0x2C, "Z"},
        {0x1E, 0x02, "1"},
        {0x27, 0x0B, "0"},
        {0x4C, 0xD3, "Delete"},
        {0x54, 0xB5, "keypad /"},
        {0x31, 0x2B, "backslash"},
        {0x32, 0x2B, "the ISO key beside Enter"},
        {0x64, 0x56, "the ISO key beside left Shift"},
        {0x87, 0x73, "the Japanese \"ro\" key"},
        {0x89, 0x7D, "yen"},
        {0x35, 0x29, "half-width/full-width"},
    };
    for (const auto& c : cases) {
        // The key's name is printed when it fails, since the numbers alone say little.
        EXPECT_EQ(DeviceKeyOfUsage(c.usage), c.key) << c.name;
    }
}

TEST(UsageKeyMapTest, UsagesThatAreNoKeysOfTheDeviceAreNone) {
    // 0-3 are no keys (none, roll-over, self-test, undefined); 0x68-0x6A are F13-F15 but
    // F16-F24 follow unmapped; 0xE8 and on lie beyond the page.
    for (int id : {-1, 0, 1, 2, 3, 0x6B, 0x73, 0xE8, 0xFF, 0x100, 0x10000}) {
        // Negative ids, gaps inside the page and ids past the page all give 0; failures print in
        // hex to match the usage ids.
        EXPECT_EQ(DeviceKeyOfUsage(id), 0) << std::hex << id;
    }
}

TEST(UsageKeyMapTest, DeviceNumbersAreSharedOnlyByTheTwoNamesOfOneKey) {
    // Counts how many usages map to each device number.
    std::map<int, int> uses;
    for (const UsageKeyEntry& e : UsageKeyTable()) {
        EXPECT_EQ(DeviceKeyOfUsage(e.usage), e.key) << std::hex << e.usage;
        ++uses[e.key];
    }
    for (auto [number, count] : uses) {
        // Only 0x2B may be shared, reached from both backslash (0x31) and the ISO key beside Enter
        // (0x32), as the cases above show.
        EXPECT_EQ(count, number == 0x2B ? 2 : 1) << std::hex << number;
    }
    // At least 104 entries.
    EXPECT_GE(UsageKeyTable().size(), 104u); // a full PC keyboard
}

} // namespace
} // namespace velmor
