// FIXME: stand-ins for parts of the engine that are not built yet. Each one is called
// where the real part will be, does nothing that pretends to be that part's result,
// and is replaced by the work that builds the part.
#pragma once

#include "archive/IArchive.h"

#include <string>
#include <string_view>

namespace velmor {

// The save data's last slot.
void ResetGlobalSaveState();

// The screen surface's pointer shape.
void SelectPointerShape(int shape);

// The dialogs and screens the menu opens. The save dialog returns whether a game was
// saved; the load dialog the list index of the slot chosen (the slot number - 1), or
// -1 when none was.
bool RunSaveDialog();
int RunLoadDialog();

} // namespace velmor
