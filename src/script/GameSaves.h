// The saves as the running game uses them: what a save records of the game that plays
// (its page, scene, variables and picture), the save and load dialog over the game's save
// file, the quick save of the message window and the restore that a load starts a run with.
// Without a data folder (a test of the spine) nothing is saved and nothing is found.
#pragma once

#include "script/SaveLoadDialog.h"

#include <cstdint>

namespace velmor {

// The list index of the slot last saved into from the dialog (-1: none). Read from the
// save file when a run starts and written back when it ends.
int32_t& LastSaveSlot();

// Runs dialog 110 in `mode` with the last slot preselected; the list index chosen, or -1.
// A save made in it becomes the last slot. Saving needs a game on screen: without one the
// dialog does not open and the result is -1.
int OpenSaveLoadDialog(SaveLoadDialog::Mode mode);

// The message window's quick save into slot 91; false when nothing was saved.
bool QuickSave();
// The list index of the newest quick save, or -1 when there is none.
int FindNewestQuickSave();

// Reads save slot `slot` (1 to 99) into the game: the scene the run restores its screen and
// sounds from, the live variables and their snapshot; the message history is emptied.
// Returns the page at which the run starts again.
int32_t LoadSavedGame(int slot);

} // namespace velmor
