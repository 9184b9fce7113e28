// A game controller's buttons and axes by the names of SDL's game controller database
// ("a", "dpup", "rightshoulder", "leftx" ...), which the replay files and the settings
// file use; the numbers are SDL's, so the window backend hands its buttons over unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velmor {

namespace pad {
enum Button : int {
    kA,
    kB,
    kX,
    kY,
    kBack,
    kGuide,
    kStart,
    kLeftStick,
    kRightStick,
    kLeftShoulder,
    kRightShoulder,
    kDpadUp,
    kDpadDown,
    kDpadLeft,
    kDpadRight,
};
enum Axis : int { kLeftX, kLeftY };
// How far the stick must lean (of 32767) to count as pushed, and how far back it must come
// to count as let go again, so that a stick resting near the edge does not flicker.
constexpr int kStickPush = 16000;
constexpr int kStickRelease = 12000;
} // namespace pad

// The button of `name` (SDL's name, in lower case); -1 for none.
int PadButtonOfName(std::string_view name);
// SDL's name of `button`; empty for a number that names no button.
std::string_view PadButtonName(int button);
// The axis of `name` ("leftx", "lefty"); -1 for none.
int PadAxisOfName(std::string_view name);

// The left stick as four keys (up, down, left, right), from its two axes, with the dead
// zone and the hysteresis above: `held` is what was held before and becomes what is now.
void StickKeys(int32_t x, int32_t y, std::array<bool, 4>& held);

} // namespace velmor
