// The system image: the picture "SYSTEM" of the system archive, an atlas of the message
// window's background, buttons and icons, the choice and notice panels and the backlog's
// scroll bar. Loaded into the session at start-up, held for the whole game; loading it also
// hands the text views what they take from the game (the player's names, the skip switch and
// the click-wait cursor's cells).
#pragma once

#include "archive/IArchive.h"
#include "dxdraw/SpriteCell.h"

#include <cstdint>
#include <vector>

namespace velmor {

class GameSession;

// Loads "SYSTEM" into `session` (a missing or broken picture is the picture loader's engine
// error) and sets the text views' seams, which read the session's names and play state.
void LoadSystemImage(GameSession& session, IArchive* systemArchive);
// Lets go of the image and of the seams.
void ReleaseSystemImage(GameSession& session);

// The text view's click-wait cursor: its four cells in the system image.
std::vector<DxDraw::SpriteCell> CursorCells();

// The cell of the atlas rectangle (left, top)-(right, bottom), anchored at its top-left.
DxDraw::SpriteCell AtlasCell(int32_t left, int32_t top, int32_t right, int32_t bottom);

} // namespace velmor
