// The in-text choice: a run of SEL lines becomes one menu drawn over the scene, each item on
// a row of a panel cut from the system image, lit red under the mouse (or by the cursor
// keys) and chosen with a left click (or Enter). The chosen item's label says where the
// story goes on.
#pragma once

#include "dxdraw/DxDrawGroup.h"
#include "lib/WinTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

namespace TextScript {
class ScriptStateNode;
}
class GameSession;

class ChoiceMenu {
public:
    // The panel has rows for three items; a longer run of SEL lines offers its first three
    // (velmor-script check warns about the rest, which no player can reach).
    static constexpr int kMaxItems = 3;
    // The text view the items are printed into, on the screen at kViewX, kViewY.
    static constexpr int32_t kViewX = 40;
    static constexpr int32_t kViewY = 152;
    static constexpr int32_t kViewWidth = 720;
    static constexpr int32_t kViewHeight = 126;
    static constexpr int32_t kRowHeight = 42;
    static constexpr int32_t kFontHeight = 32;
    // The panel's place on the screen and its level.
    static constexpr int32_t kPanelX = 108;
    static constexpr int32_t kPanelY = 148;
    static constexpr int16_t kPanelLevel = 128;
    static constexpr uint32_t kIdleColour = 0xFFFFFF;
    static constexpr uint32_t kLitColour = 0xFF0000;

    struct Item {
        std::u16string text; // as shown: the names put in, cut to the view's width
        int32_t x = 0;       // where the text starts in the view
        int32_t y = 0;
        int32_t width = 0; // of the text in pixels
        RECT hit{};        // where a click chooses it, on the screen
    };

    // The panel's cell in the system image for `count` items (1 to kMaxItems).
    static RECT PanelCell(int count);
    // The items of the texts `texts` (at most kMaxItems), laid out row by row: centred in
    // the view, hit across the panel's middle or, for a text of 416 pixels and more, across
    // the text itself. A text wider than the view is cut to it.
    static std::vector<Item> Layout(const std::vector<std::u16string>& texts);
    // The SEL nodes of the menu that begins at `first`: the run of SEL lines, at most
    // kMaxItems of it.
    static std::vector<TextScript::ScriptStateNode*> MenuNodes(TextScript::ScriptStateNode* first);

    // Shows the menu of `items` (one to kMaxItems) in `layer` and waits for a left click
    // on one, or Enter on the one the keys lit; returns its index. Steps frames. The abort of a
    // menu request passes through and takes the panel and the view away with it.
    static int Choose(GameSession& session, DxDraw::DxDrawGroup& layer,
                      const std::vector<Item>& items);
};

// SEL: the whole menu from `first` on, over the session's screen. Returns the page break
// before the chosen item's label (or before the label of a pending debug jump); a missing
// label is a ScriptError2 on the chosen line.
TextScript::ScriptStateNode* RunChoiceMenu(GameSession& session,
                                           TextScript::ScriptStateNode& first);

// The cursor keys in `pressed` as a step between items: +1 down or right, -1 up or left.
int32_t KeyStep(uint32_t pressed);
// The item lit after `step` from `lit` (-1: none, so the first or the last) among `count`,
// round the end.
int32_t NextItem(int32_t lit, int32_t step, int32_t count);

// The width in pixels of `text` in the choices' font.
int32_t ChoiceTextWidth(std::u16string_view text);

} // namespace velmor
