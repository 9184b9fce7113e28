// FIXME: stand-ins for the screens the message window opens that are not built yet. Each
// is called where the real one will be and pretends to nothing: no save is made or found.
// The save database replaces QuickSave and FindNewestQuickSave.
#pragma once

namespace velmor {

// Saves the game in the quick-save slot; false when nothing was saved.
bool QuickSave();
// The list index of the newest quick save, or -1 when there is none.
int FindNewestQuickSave();

} // namespace velmor
