/*
 * Turns device key numbers into the names the settings file and key dialog store, and turns those
 * names back into numbers. KeyName first checks the controller range and builds "pad:" plus the
 * button name from PadNames; any other key is looked up in a keyboard table built on first use.
 * KeyOfName trims and lower-cases the input, then matches either the pad prefix or each keyboard
 * name lower-cased, answering 0 when nothing matches. IsBindableKey relies on KeyName, so a key
 * without a name is never bindable.
 */
#include "platform/KeyNames.h"

#include "lib/Text.h"
#include "platform/PadNames.h"
#include "platform/Platform.h"

#include <map>
#include <string>

namespace velmor {

namespace {

constexpr std::u16string_view kPadPrefix = u"pad:";

// The keyboard's names, by device key number.
const std::map<int, std::u16string>& KeyboardNames() {
    // Built once, on the first call, by this lambda; a function-local static is initialised only
    // once, even with several threads.
    static const std::map<int, std::u16string> names = [] {
        std::map<int, std::u16string> m = {
            {key::kEscape, u"Escape"},
            {key::kEnter, u"Enter"},
            {key::kSpace, u"Space"},
            {key::kTab, u"Tab"},
            {0x0E, u"Backspace"},
            {key::kInsert, u"Insert"},
            {0xD3, u"Delete"},
            {0xC7, u"Home"},
            {0xCF, u"End"},
            {0xC9, u"PageUp"},
            {0xD1, u"PageDown"},
            {key::kUp, u"Up"},
            {key::kDown, u"Down"},
            {key::kLeft, u"Left"},
            {key::kRight, u"Right"},
            {key::kLeftCtrl, u"LCtrl"},
            {key::kRightCtrl, u"RCtrl"},
            {key::kLeftShift, u"LShift"},
            {key::kRightShift, u"RShift"},
            {key::kLeftAlt, u"LAlt"},
            {key::kRightAlt, u"RAlt"},
            {key::kKeypadEnter, u"KPEnter"},
            {key::kF11, u"F11"},
            {key::kF12, u"F12"},
        };
        const int keypad[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        for (int i = 0; i < 10; ++i) {
            // Worked case i = 7: keypad[7] is 0x47, which becomes "KP7", and the digit row puts
            // "7" at 0x01 + 7 = 0x08; only i = 0 breaks the run, putting "0" at 0x0B.
            m[keypad[i]] = u"KP" + std::u16string(1, char16_t(u'0' + i));
            m[i == 0 ? 0x0B : 0x01 + i] = std::u16string(1, char16_t(u'0' + i));
        }
        for (int i = 0; i < 10; ++i) {
            // Only F1-F10 follow on from kF1; kF1 + 10 would be 0x45, while F11 is 0x57, so F11
            // and F12 are listed separately above.
            m[key::kF1 + i] = u"F" + Utf8ToUtf16(std::to_string(i + 1));
        }
        const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        const int starts[] = {0x10, 0x1E, 0x2C};
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; rows[r][i]; ++i) {
                // Each row's letters take consecutive numbers from its start: 'Q' is 0x10, 'W'
                // 0x11, and 'A' 0x1E; the loop ends at the string's terminating zero.
                m[starts[r] + i] = std::u16string(1, char16_t(rows[r][i]));
            }
        }
        return m;
    }();
    return names;
}

// Folds only ASCII A-Z; every other UTF-16 unit is copied unchanged.
std::u16string Lower(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        c = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
    }
    return out;
}

// Strips only the space character; tabs and other white space are kept, so they make a name fail
// to match.
std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && text.front() == u' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == u' ') {
        text.remove_suffix(1);
    }
    return text;
}

} // namespace

bool IsPadKey(int k) {
    return k >= key::kPadFirst && k < key::kPadFirst + key::kPadButtons;
}

std::u16string KeyName(int k) {
    if (IsPadKey(k)) {
        return std::u16string(kPadPrefix) +
               Utf8ToUtf16(std::string(PadButtonName(k - key::kPadFirst)));
    }
    auto it = KeyboardNames().find(k);
    return it == KeyboardNames().end() ? std::u16string() : it->second;
}

int KeyOfName(std::u16string_view name) {
    const std::u16string lower = Lower(Trim(name));
    // The comparison happens after lower-casing, so "PAD:A" works only because PadNames stores its
    // names in lower case. An unknown button gives 0, the same answer as an unknown name.
    if (lower.starts_with(kPadPrefix)) {
        const int button = PadButtonOfName(Utf16ToUtf8(lower.substr(kPadPrefix.size())));
        return button < 0 ? 0 : key::kPadFirst + button;
    }
    // A linear scan over every name, lower-casing each one per call; this is only suited to
    // occasional lookups such as loading settings.
    for (const auto& [k, n] : KeyboardNames()) {
        if (Lower(n) == lower) {
            return k;
        }
    }
    return 0;
}

// Tab, the cursor keys, the d-pad and the stick move the lit item and the focus everywhere:
// they are never an action's.
bool IsBindableKey(int k) {
    switch (k) {
    case key::kTab:
    case key::kUp:
    case key::kDown:
    case key::kLeft:
    case key::kRight:
    case key::kPadFirst + pad::kDpadUp:
    case key::kPadFirst + pad::kDpadDown:
    case key::kPadFirst + pad::kDpadLeft:
    case key::kPadFirst + pad::kDpadRight:
        return false;
    default:
        // Mouse buttons (256-258) and the stick's four keys from kStickFirst fall outside the pad
        // button range and have no keyboard name. They therefore get an empty name and are never
        // bindable.
        return !KeyName(k).empty();
    }
}

} // namespace velmor
