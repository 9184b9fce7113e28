// The main window's place, size and way of showing the picture, as the settings file keeps
// them and the window backends take them.
#pragma once

#include <climits>
#include <cstdint>

namespace velmor {

// How the window shows the 800 × 600 picture in the room it has: the largest whole
// multiple that fits, the largest 4:3 size that fits, or the whole room.
enum class ScaleMode : int32_t { Integer, Fit, Stretch };
// How the picture's pixels are scaled: nearest, linear, or sharp (the largest whole multiple
// with nearest, the rest of the way with linear).
enum class ScaleFilter : int32_t { Nearest, Linear, Sharp };

// The main window's place, size and scaling, kept between runs. A size of 0 asks for the
// first-start size; a place of kAnyPlace for a centred window.
struct WindowSetup {
    static constexpr int32_t kAnyPlace = INT32_MIN;
    int32_t x = kAnyPlace; // the window's top left on the desktop, in desktop units
    int32_t y = kAnyPlace;
    int32_t width = 0; // the window's inside, menu bar included, in desktop units
    int32_t height = 0;
    ScaleMode mode = ScaleMode::Fit;
    ScaleFilter filter = ScaleFilter::Sharp;

    bool operator==(const WindowSetup&) const = default;
};

} // namespace velmor
