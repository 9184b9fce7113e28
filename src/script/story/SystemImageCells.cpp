/*
 * Collects the system image's cells into one list: the message window's atlas cells, a choice
 * panel for each item count from 1 to kMaxItems, then the notice and backlog cells, then each
 * cursor cell's source.
 */
#include "script/story/SystemImageCells.h"

#include "script/core/SystemImage.h"
#include "script/story/Backlog.h"
#include "script/story/ChoiceMenu.h"
#include "script/story/MessageWindow.h"
#include "script/story/NoticeBox.h"

namespace velmor {

std::vector<RECT> SystemImageCells() {
    std::vector<RECT> cells = MessageWindow::AtlasCells();
    // Each item count gets its own panel cell, so every panel size the choice menu can draw is
    // checked.
    for (int items = 1; items <= ChoiceMenu::kMaxItems; ++items) {
        cells.push_back(ChoiceMenu::PanelCell(items));
    }
    for (const std::vector<RECT>& more : {NoticeAtlasCells(), BacklogAtlasCells()}) {
        cells.insert(cells.end(), more.begin(), more.end());
    }
    for (const DxDraw::SpriteCell& cursor : CursorCells()) {
        cells.push_back(cursor.source);
    }
    return cells;
}

} // namespace velmor
