// What a frame draws with: filled by the main loop and completed by the root.
#pragma once

#include "lib/WinTypes.h"

namespace velmor::DxDraw {

class DxSurface32;

struct DrawContext {
    bool present = false;          // the display asks for presentation
    bool seen = true;              // someone looks at this frame's picture: draw it now
    DxSurface32* target = nullptr; // the back buffer while the tree draws (not owned)
    RECT clip;                     // nothing outside it is drawn
};

} // namespace velmor::DxDraw
