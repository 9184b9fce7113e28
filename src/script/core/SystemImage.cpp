/*
 * Loads the SYSTEM atlas into the session and registers with MessageEnvironment the picture, the
 * cursor cells and two callbacks that read session state; ReleaseSystemImage undoes both. The
 * callbacks capture references to session.records and session.play, so they must be reset before
 * the session is destroyed, as ReleaseSystemImage does first.
 */
#include "script/core/SystemImage.h"

#include "dxdraw/MessageEnvironment.h"
#include "dxdraw/PictureLoader.h"
#include "script/core/GameSession.h"

#include <vector>

namespace velmor {

namespace {

using TextScript::MessageEnvironment;

// The text view's click-wait cursor: four 24 x 24 cells in a row, each anchored at its
// bottom-right corner so that it sits inside the view's bottom-right corner.
constexpr int32_t kCursorLeft = 680;
constexpr int32_t kCursorTop = 432;
constexpr int32_t kCursorSize = 24;
constexpr int32_t kCursorFrames = 4;

} // namespace

std::vector<DxDraw::SpriteCell> CursorCells() {
    std::vector<DxDraw::SpriteCell> cells;
    for (int32_t f = 0; f < kCursorFrames; ++f) {
        // Frames sit side by side: frame 2 covers x 728 … 752 and y 432 … 456.
        const int32_t left = kCursorLeft + kCursorSize * f;
        DxDraw::SpriteCell cell =
            AtlasCell(left, kCursorTop, left + kCursorSize, kCursorTop + kCursorSize);
        // An anchor of (24, 24) is the cell's bottom-right corner, replacing AtlasCell's top-left
        // anchor.
        cell.anchorX = int16_t(kCursorSize);
        cell.anchorY = int16_t(kCursorSize);
        cells.push_back(cell);
    }
    return cells;
}

DxDraw::SpriteCell AtlasCell(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    DxDraw::SpriteCell cell;
    // Sizes are narrowed to int16_t, so a rectangle must stay under 32768 pixels on each side.
    cell.width = int16_t(right - left);
    cell.height = int16_t(bottom - top);
    cell.source = RECT{left, top, right, bottom};
    return cell;
}

void LoadSystemImage(GameSession& session, IArchive* systemArchive) {
    session.systemImage = DxDraw::LoadPicture(systemArchive, u"SYSTEM", 0);
    MessageEnvironment::SetSystemImage(session.systemImage, CursorCells());
    const GameRecords& records = session.records;
    MessageEnvironment::SetNameProvider([&records](int which) {
        // Marker 1 maps to names[0] and marker 2 to names[1]; any other number gives an empty
        // name.
        return which == 1 || which == 2 ? records.names[size_t(which - 1)] : std::u16string();
    });
    const PlayState& play = session.play;
    MessageEnvironment::SetSkipQuery([&play] { return play.skip != 0; });
}

void ReleaseSystemImage(GameSession& session) {
    // The seams are reset first, while the session they read from is still whole.
    MessageEnvironment::Reset();
    session.systemImage.Reset();
}

} // namespace velmor
