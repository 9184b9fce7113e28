// FIXME: stand-ins for the screens the message window opens that are not built yet. Each
// is called where the real one will be and pretends to nothing: no save is made or found,
// no history is shown. The save database replaces QuickSave and FindNewestQuickSave, the
// backlog ShowBacklog, the CG album ShowCgAlbum.
#pragma once

namespace velmor {

// Saves the game in the quick-save slot; false when nothing was saved.
bool QuickSave();
// The list index of the newest quick save, or -1 when there is none.
int FindNewestQuickSave();
// The message history viewer; returns when the player closes it.
void ShowBacklog();
// The CG album of the title's extras; returns when the player leaves it.
void ShowCgAlbum();

} // namespace velmor
