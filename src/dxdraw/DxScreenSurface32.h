// The root over a 32-bit back buffer.
#pragma once

#include "dxdraw/DxScreenSurface.h"

namespace velmor::DxDraw {

class DxScreenSurface32 : public DxScreenSurface {};

} // namespace velmor::DxDraw
