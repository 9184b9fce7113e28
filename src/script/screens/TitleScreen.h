// The title screen: the title music, the background and a column of six items faded in,
// and what the player chose: quit, a new game, or a save to load. From it the player also
// reaches the settings (the three settings dialogs), the extras (the CG album and the
// scene replay) and the manual.
#pragma once

#include "dxdraw/DxSprite.h"
#include "lib/ComPtr.h"
#include "lib/WinTypes.h"
#include "misc/Error.h"
#include "script/core/ScopedView.h"
#include "script/screens/MenuButtons.h"
#include "textscript/ScriptHost.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmor {

class GameSession;
struct GameRecords;

class TitleScreen {
public:
    enum Item { kManual, kStart, kLoad, kSettings, kExtras, kExit, kItemCount };

    static constexpr int32_t kItemWidth = 248;
    static constexpr int32_t kItemHeight = 40;
    static constexpr int32_t kSlotPitch = 48;
    // Every cell the screen takes from its atlas "title/title": the background and each
    // item of the three columns, normal and lit.
    static std::vector<RECT> AtlasCells();
    // The slots of the sub-menus' items, the back item last: the settings' system, sound
    // and name items, and the extras' CG album and scene replay.
    static constexpr int kSettingsSlots[4] = {0, 1, 2, 5};
    static constexpr int kExtrasSlots[3] = {0, 1, 5};
    // The read page whose bit says that the prologue was played through.
    static constexpr int32_t kProloguePage = 16383;

    // Item slot `slot` of the menu whose first item is at `menu`.
    static RECT SlotRect(POINT menu, int slot);

    explicit TitleScreen(GameSession& session);
    // Shows the title until the player chooses; see the results above.
    TextScript::TitleChoice Run();

private:
    // The sub-menu of `column` (1 settings, 2 extras) at the slots given; returns when
    // the player goes back.
    void RunSubmenu(int column, const int* slots, int count);
    void OpenSetting(int item);
    void OpenExtra(int item);
    // One choice of the main menu; none when the player stays on the title.
    // `clicked`: the item a click chose while the title faded in; none: the player chooses.
    std::optional<TextScript::TitleChoice> ChooseItem(std::optional<int> clicked);
    // What a request of the window menu's does on the title: a load loads the save chosen,
    // a return to the title shows it again; none when it has nothing to act on.
    std::optional<TextScript::TitleChoice> Requested(const ScriptException& request) const;
    TextScript::TitleChoice Start();
    // Load when the load dialog chose a save (the session's load slot), none when nothing
    // was chosen.
    std::optional<TextScript::TitleChoice> Load();
    // Fades the title in; a click on an item ends the fade at once and gives that item.
    std::optional<int> FadeIn();
    void FadeOut();
    void ShowItems(bool shown);

    GameSession& m_session;
    ComPtr<DxDraw::DxSurface32> m_pAtlas;
    POINT m_menu;
    ScopedView<DxDraw::DxSprite> m_background;
    std::array<ScopedView<DxDraw::DxSprite>, kItemCount> m_items;
    MenuButtons m_buttons;
};

// Runs the title screen of the session's game (the script runner's ShowTitle).
TextScript::TitleChoice ShowTitle(GameSession& session);

// Whether the prologue was played through in any game (it is kept with the read pages).
bool PrologueSeen(const GameRecords& records);
void MarkPrologueSeen(GameRecords& records);

} // namespace velmor
