// The saves as the running game uses them: what a save records of the game that plays (its
// page, scene, variables and picture), the quick save and quick load of the message window,
// the restore that a load starts a run with, and the global records kept between runs. A
// session without a save file saves nothing, finds nothing and keeps its records in memory.
//
// The save file may fail at any of them (a read-only or full disk, another program's lock):
// the player is told in a box, and the game goes on where it was.
#pragma once

#include "script/saves/SaveDatabase.h"

#include <cstdint>
#include <optional>

namespace velmor {

class GameSession;

// Whether there is a game on screen to save: a save file and a run that plays.
bool CanSaveGame(const GameSession& session);
// The game as a save records it: the page the player reads resumes from its start, with the
// variables as they were when it began, and the picture on screen for the thumbnail.
SlotSource CurrentGame(GameSession& session);

// The message window's quick save into slot 91; false when nothing was saved (a failure
// was told).
bool QuickSave(GameSession& session);
// The list index of the newest quick save to load, or -1 when there is none; a newest quick
// save that is damaged, or a file that cannot be read, is told and gives -1.
int NewestQuickSave(GameSession& session);
// Whether the slot at list index `index` may be loaded: one that is damaged is refused with
// a box.
bool CanLoadSlot(GameSession& session, int index);

// The page `page` begins (0: the script's first, before any page break): the game as a save
// would record it there, with the live variables, is kept for a step back.
void RememberPageStart(GameSession& session, int32_t page);
// Returns the game to the page before the one that plays, as a load restores a save: its
// scene, its variables, and the message history as it was when the page began (the pages
// read, the album and the scenes stay as they are). Traced "back PAGE". Returns the page at
// which the run starts again (-1: the first node); none when no page was recorded.
std::optional<int32_t> StepBackGame(GameSession& session);

// Reads save slot `slot` (1 to 99) into the game: the scene the run restores its screen and
// sounds from, the live variables and their snapshot; the message history is emptied.
// Returns the page at which the run starts again (-1: the first node), or none when the
// slot could not be read (the player was told, and nothing of the game changed).
std::optional<int32_t> LoadSavedGame(GameSession& session, int slot);

// The global records (the names, the read pages, the last slot, the unlocked pictures and
// scenes) as the save file keeps them, read when a script run starts; false when the file
// could not be read (told): the session keeps what it has, and the run must not write them
// back over the file's.
bool ReadGlobalRecords(GameSession& session);
// The same written when the run ends; a file that cannot be written is told.
void WriteGlobalRecords(GameSession& session);

} // namespace velmor
