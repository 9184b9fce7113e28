// FIXME: stand-ins for parts of the engine that are not built yet. Each one is called
// where the real part will be, does nothing that pretends to be that part's result,
// and is replaced by the work that builds the part.
#pragma once

#include "archive/IArchive.h"

#include <string>
#include <string_view>

namespace velmor {

// The screen surface's pointer shape.
void SelectPointerShape(int shape);

} // namespace velmor
