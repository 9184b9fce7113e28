// Every cell the game takes from the system image "SYSTEM": the message window's, the choice
// and notice panels', the backlog's scroll bar and the click-wait cursor's, so that a check of
// the game's data can tell whether each lies inside the picture.
#pragma once

#include "lib/WinTypes.h"

#include <vector>

namespace velmor {

std::vector<RECT> SystemImageCells();

} // namespace velmor
