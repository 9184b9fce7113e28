// Which of a menu's rectangles the mouse is over. A selection moved by other means
// (keys) is taken back by the mouse only when the mouse moves.
#pragma once

#include "lib/WinTypes.h"

#include <cstdint>
#include <functional>

namespace velmor {

class DrawView;

class HoverTracker {
public:
    // The selection after the mouse is at (x, y) in screen coordinates (local to `view`
    // when given); -1 for none.
    int32_t Track(const RECT* rects, int32_t count, int32_t x, int32_t y, DrawView* view);
    // Moves the selection with the cursor keys of `keys` (kNavigateBits of the input
    // record) to the nearest usable rectangle that way; where none lies that way, up and
    // left go to the previous usable one in order and down and right to the next, round the
    // ends; Tab alone goes to the next in order. With nothing selected any cursor key selects
    // `first` (or the first usable one). Sets previous, selection and changed as Track does;
    // returns changed.
    int32_t Navigate(const RECT* rects, int32_t count, uint32_t keys, int32_t first,
                     const std::function<bool(int32_t)>& usable = {});

    int32_t hit = -2;
    int32_t lastHit = -2;
    int32_t previous = -1;
    int32_t selection = -1;
    int32_t changed = 0;
    int32_t lastX = -1;
    int32_t lastY = -1;

private:
    void Select(int32_t index);
};

} // namespace velmor
