// A sprite's rectangle and anchor in an atlas: the part of a surface one cell shows, and
// the point of the cell that lands on the position it is drawn at.
#pragma once

#include "lib/WinTypes.h"

#include <cstdint>

namespace velmor::DxDraw {

struct SpriteCell {
    int16_t width = 0;
    int16_t height = 0;
    int16_t anchorX = 0;
    int16_t anchorY = 0;
    RECT source; // the cell's rectangle in its surface
    uint32_t reserved = 0;
};

} // namespace velmor::DxDraw
