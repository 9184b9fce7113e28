// Which of a menu's rectangles the mouse is over. A selection moved by other means
// (keys) is taken back by the mouse only when the mouse moves.
#pragma once

#include "lib/WinTypes.h"

#include <cstdint>

namespace velmor {

class DrawView;

class HoverTracker {
public:
    // The selection after the mouse is at (x, y) in screen coordinates (local to `view`
    // when given); -1 for none.
    int32_t Track(const RECT* rects, int32_t count, int32_t x, int32_t y, DrawView* view);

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
