// What the text views learn from the game, which lives in layers above them: the
// player's two names for the name markers, whether skipping is switched on, and the
// system image whose cells show the click-wait cursor. The game sets them at start-up;
// until it does, the names are empty, skipping is off and no cursor is shown.
// Main thread only.
#pragma once

#include "dxdraw/DxSurface32.h"
#include "dxdraw/SpriteCell.h"
#include "lib/ComPtr.h"

#include <functional>
#include <string>
#include <vector>

namespace velmor::TextScript {

class MessageEnvironment {
public:
    // Gives the player's name for a marker: 1 the first name, 2 the second. Asked each
    // time a text with a marker is printed, so a name changed in the name dialog shows
    // in the next message. Null: both names are empty.
    using NameProvider = std::function<std::u16string(int which)>;
    static void SetNameProvider(NameProvider provider);
    static std::u16string PlayerName(int which);

    // Tells whether the game skips text (the skip button, or Ctrl at a click wait);
    // typing then draws without the per-character wait. Null: never.
    using SkipQuery = std::function<bool()>;
    static void SetSkipQuery(SkipQuery query);
    static bool SkippingOn();

    // The system image (the picture "SYSTEM") and its cell table. Click-wait cursor n
    // shows the cells 4n to 4n + 3 in turn; without the image, or without those cells,
    // the wait runs with no cursor. The text views keep a reference to the image.
    static void SetSystemImage(ComPtr<DxDraw::DxSurface32> image,
                               std::vector<DxDraw::SpriteCell> cells);
    static DxDraw::DxSurface32* SystemImage();
    // The four cells of cursor `cursor`, or null when the table lacks them.
    static const DxDraw::SpriteCell* CursorCells(int32_t cursor);

    // Forgets everything the game set (for the end of a game, and for tests).
    static void Reset();
};

} // namespace velmor::TextScript
