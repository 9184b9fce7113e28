// What a frame draws with: filled by the main loop and completed by the root.
#pragma once

#include "lib/WinTypes.h"

namespace velmor::DxDraw {

class DeviceContext;
class DxSurface32;

struct DrawContext {
    bool present = false;          // the display asks for presentation
    DxSurface32* target = nullptr; // the back buffer while the tree draws
    DeviceContext* dc = nullptr;   // the display's drawing context
    RECT clip;                     // nothing outside it is drawn
};

} // namespace velmor::DxDraw
