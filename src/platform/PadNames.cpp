/*
 * Converts between SDL's controller names and the button and axis numbers, whose order follows
 * pad::Button and pad::Axis. The lookups are linear and case-sensitive. StickKeys turns the left
 * stick's two axes into four direction keys, using Leans so that each direction needs a firmer
 * push to turn on than to stay on.
 */
#include "platform/PadNames.h"

#include <cstddef>

namespace velmor {

namespace {

constexpr std::string_view kButtonNames[] = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "leftshoulder",
    "rightshoulder",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
};
constexpr std::string_view kAxisNames[] = {"leftx", "lefty"};

// One direction of an axis: pushed past kStickPush, held until it comes back within
// kStickRelease.
bool Leans(int32_t value, bool held) {
    // Worked case value = 14000: if the direction was held it stays held (14000 ≥ 12000), but if
    // it was not held it stays off (14000 < 16000).
    return value >= (held ? pad::kStickRelease : pad::kStickPush);
}

} // namespace

int PadButtonOfName(std::string_view name) {
    // This is an exact comparison; KeyOfName lower-cases a name before it reaches here.
    for (size_t i = 0; i < std::size(kButtonNames); ++i) {
        if (kButtonNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string_view PadButtonName(int button) {
    if (button < 0 || static_cast<size_t>(button) >= std::size(kButtonNames)) {
        return {};
    }
    return kButtonNames[static_cast<size_t>(button)];
}

int PadAxisOfName(std::string_view name) {
    for (size_t i = 0; i < std::size(kAxisNames); ++i) {
        if (kAxisNames[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void StickKeys(int32_t x, int32_t y, std::array<bool, 4>& held) {
    // Up is negative y and left is negative x. Each flag looks only at its own previous state. For
    // example, y = -20000 and x = 0 give up only.
    held = {Leans(-y, held[0]), Leans(y, held[1]), Leans(-x, held[2]), Leans(x, held[3])};
}

} // namespace velmor
