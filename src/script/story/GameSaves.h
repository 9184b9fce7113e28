// The saves as the running game uses them: what a save records of the game that plays (its
// page, scene, variables and picture), the quick save of the message window and the restore
// that a load starts a run with. A session without a save file saves nothing and finds
// nothing.
#pragma once

#include "script/saves/SaveDatabase.h"

#include <cstdint>

namespace velmor {

class GameSession;

// Whether there is a game on screen to save: a save file and a run that plays.
bool CanSaveGame(const GameSession& session);
// The game as a save records it: the page the player reads resumes from its start, with the
// variables as they were when it began, and the picture on screen for the thumbnail.
SlotSource CurrentGame(GameSession& session);

// The message window's quick save into slot 91; false when nothing was saved.
bool QuickSave(GameSession& session);
// The list index of the newest quick save, or -1 when there is none.
int FindNewestQuickSave(GameSession& session);

// Reads save slot `slot` (1 to 99) into the game: the scene the run restores its screen and
// sounds from, the live variables and their snapshot; the message history is emptied.
// Returns the page at which the run starts again.
int32_t LoadSavedGame(GameSession& session, int slot);

} // namespace velmor
