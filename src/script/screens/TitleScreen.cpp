/*
 * Runs the title menu from one atlas picture that holds the background and, in three columns, the
 * normal and lit cells of the main, settings and extras items. Run() builds the main items and
 * fades them in. It lets ChooseItem() act on choices until one ends the title, then fades out and
 * tears the sprites down. A window-menu request arrives as a ScriptException at any of these
 * stages and Requested() turns it into a TitleChoice. Submenus, the manual, the album and the
 * scene replay run inside ChooseItem() while the main items are hidden.
 */
#include "script/screens/TitleScreen.h"

#include "act/Wait.h"
#include "dxdraw/PictureLoader.h"
#include "lib/ScopeExit.h"
#include "misc/Error.h"
#include "misc/InputState.h"
#include "script/core/GameSession.h"
#include "script/core/MenuCommands.h"
#include "script/core/ScriptTrace.h"
#include "script/core/SoundCues.h"
#include "script/core/SystemImage.h"
#include "script/screens/CgAlbum.h"
#include "script/screens/Manual.h"
#include "script/screens/SceneReplay.h"
#include "script/story/NoticeBox.h"
#include "sound/Sound.h"
#include "textscript/ScriptRunState.h"

#include <memory>
#include <string>
#include <utility>

namespace velmor {

namespace {

using TextScript::TitleChoice;
namespace blend = DxDraw::blend;
namespace change = DxDraw::change;

// Levels 0, 17, …, 255: sixteen frames each way, landing exactly on both ends.
constexpr int16_t kFadeStep = 17;
constexpr int16_t kLevelTop = 255;
// The load dialog's answers that choose nothing: cancelled, and nothing to load.
constexpr int kLoadCancelled = -1;
// Load() treats this and every other negative answer as nothing chosen.
constexpr int kLoadNothing = -3;

// The atlas columns: the main menu, the settings and the extras. A column's lit cells lie
// 288 pixels below its normal ones.
constexpr int32_t kColumnX[3] = {0, 256, 512};
constexpr int32_t kFirstCellY = 608;
constexpr RECT kBackgroundCell{0, 0, 800, 600};
constexpr int32_t kLitOffset = 288;
// The atlas row of each item of a column (the back items share the quit row).
constexpr int kSettingsRows[4] = {0, 1, 2, 5};
constexpr int kExtrasRows[3] = {0, 1, 5};
// What self-voicing says of each item, column by column, as its picture reads.
constexpr std::u16string_view kMainWords[TitleScreen::kItemCount] = {
    u"マニュアル", u"はじめから", u"つづきから", u"設定", u"おまけ", u"終了"};
constexpr std::u16string_view kSettingsWords[4] = {u"システム設定", u"サウンド設定", u"名前の変更",
                                                   u"もどる"};
constexpr std::u16string_view kExtrasWords[3] = {u"CGアルバム", u"シーン回想", u"もどる"};

DxDraw::SpriteCell ItemCell(int column, int row, bool lit) {
    const int32_t x = kColumnX[column];
    // Example: column 1, row 2, lit gives x 256 and y 608 + 2 × kSlotPitch + 288; rows are
    // kSlotPitch apart, as the menu slots on the screen are.
    const int32_t y = kFirstCellY + TitleScreen::kSlotPitch * row + (lit ? kLitOffset : 0);
    return AtlasCell(x, y, x + TitleScreen::kItemWidth, y + TitleScreen::kItemHeight);
}

RECT RectOf(const DxDraw::SpriteCell& cell) {
    return cell.source;
}

void SetLevel(DxDraw::DxSprite& sprite, uint32_t flags, int16_t level) {
    sprite.Params().flags = flags;
    sprite.Params().level = level;
    sprite.Invalidate(change::kShown);
}

} // namespace

RECT TitleScreen::SlotRect(POINT menu, int slot) {
    const int32_t top = menu.y + kSlotPitch * slot;
    return RECT{menu.x, top, menu.x + kItemWidth, top + kItemHeight};
}

TitleScreen::TitleScreen(GameSession& session)
    : m_session(session), m_menu(session.config.titleMenu) {
    m_buttons.SetSpeaker(&session.outlets);
}

std::optional<int> TitleScreen::FadeIn() {
    const InputState& input = GetInputState();
    std::optional<int> clicked;
    for (int16_t level = 0;; level = int16_t(level + kFadeStep)) {
        SetLevel(*m_background.Get(), blend::kBrightness, level);
        for (auto& item : m_items) {
            SetLevel(*item.Get(), blend::kBrightness, level);
        }
        WaitFrames(1, 0);
        // A click on an item while it fades in chooses it: the fade ends at once.
        if (input.pressed & kLeftButtonBit) {
            // The first slot containing the mouse wins; the right and bottom edges are exclusive.
            for (int i = 0; i < kItemCount && !clicked; ++i) {
                const RECT r = SlotRect(m_menu, i);
                if (input.mouseX >= r.left && input.mouseX < r.right && input.mouseY >= r.top &&
                    input.mouseY < r.bottom) {
                    clicked = i;
                }
            }
        }
        if (level >= kLevelTop || clicked) {
            break;
        }
    }
    // Full level whether the fade finished or a click cut it short; from here the background draws
    // with the copy blend.
    SetLevel(*m_background.Get(), blend::kCopy, kLevelTop);
    for (auto& item : m_items) {
        SetLevel(*item.Get(), blend::kBrightness, kLevelTop);
    }
    return clicked;
}

void TitleScreen::FadeOut() {
    for (int16_t level = kLevelTop;; level = int16_t(level - kFadeStep)) {
        SetLevel(*m_background.Get(), blend::kBrightness, level);
        for (auto& item : m_items) {
            SetLevel(*item.Get(), blend::kBrightness, level);
        }
        WaitFrames(1, 0);
        // Tested after the frame, so level 0 is drawn before the loop ends.
        if (level <= 0) {
            break;
        }
    }
}

void TitleScreen::ShowItems(bool shown) {
    for (auto& item : m_items) {
        shown ? item->Show() : item->Hide();
    }
    // Every cell back to normal and the mouse tracked afresh, so an item lit before a submenu does
    // not stay lit.
    m_buttons.ShowNormal();
}

std::vector<RECT> TitleScreen::AtlasCells() {
    std::vector<RECT> cells{kBackgroundCell};
    // The background, then a normal and a lit cell for each item. The main column takes rows 0 to
    // kItemCount − 1 in order; the other two take their row tables.
    const int rows[3] = {kItemCount, int(std::size(kSettingsRows)), int(std::size(kExtrasRows))};
    const int* const slots[3] = {nullptr, kSettingsRows, kExtrasRows};
    for (int column = 0; column < 3; ++column) {
        for (int i = 0; i < rows[column]; ++i) {
            const int row = slots[column] ? slots[column][i] : i;
            cells.push_back(RectOf(ItemCell(column, row, false)));
            cells.push_back(RectOf(ItemCell(column, row, true)));
        }
    }
    return cells;
}

TitleChoice TitleScreen::Run() {
    DxDraw::DxDrawGroup* root = m_session.hooks.root;
    // Without a draw root the title is skipped and a new game begins.
    if (!root) {
        return TitleChoice::NewGame;
    }
    TraceEvent("title");
    m_session.sounds.PlayScreenMusic(m_session.config.titleMusic);
    m_pAtlas = DxDraw::LoadPicture(m_session.hooks.scriptArchive, u"title/title", 0);
    const DxDraw::SpriteCell background = AtlasCell(kBackgroundCell.left, kBackgroundCell.top,
                                                    kBackgroundCell.right, kBackgroundCell.bottom);
    m_background.Reset(root->AddChild(
        std::make_unique<DxDraw::DxSprite>(m_pAtlas, &background, blend::kBrightness)));
    for (int i = 0; i < kItemCount; ++i) {
        MenuButtons::Button b;
        b.normal = ItemCell(0, i, false);
        b.lit = ItemCell(0, i, true);
        b.hit = SlotRect(m_menu, i);
        b.spoken = kMainWords[i];
        b.sprite = root->AddChild(
            std::make_unique<DxDraw::DxSprite>(m_pAtlas, &b.normal, blend::kBrightness));
        b.sprite->SetPosition(int(b.hit.left), int(b.hit.top));
        m_items[size_t(i)].Reset(b.sprite);
        m_buttons.Add(b);
    }
    m_buttons.SetFirstLit(kStart); // the keys start from "はじめから"
    // A request of the window menu's may arrive at any moment of the title: while it fades
    // in, while the player chooses, while it fades out after a choice.
    std::optional<TitleChoice> result;
    std::optional<int> clicked;
    try {
        clicked = FadeIn();
    } catch (const ScriptException& e) {
        // A request that yields nothing, such as a load with no slot, leaves result empty, and the
        // menu loop still runs.
        result = Requested(e);
    }
    while (!result) {
        try {
            // A click made during the fade goes to the first round only; std::exchange empties
            // clicked, so later rounds wait for the player.
            result = ChooseItem(std::exchange(clicked, std::nullopt));
        } catch (const ScriptException& e) {
            result = Requested(e);
            // The request may have come while a submenu or another screen had the items hidden.
            ShowItems(true);
        }
    }
    try {
        FadeOut();
    } catch (const ScriptException& e) {
        if (std::optional<TitleChoice> late = Requested(e)) {
            result = late; // the later request is the player's last word
        }
    }
    for (auto& item : m_items) {
        item.Reset();
    }
    m_background.Reset();
    m_pAtlas.Reset();
    StopChannelAt(kMusicChannel);
    // result is always set here, since the loop above ends only with it.
    return *result;
}

std::optional<TitleChoice> TitleScreen::ChooseItem(std::optional<int> clicked) {
    int item = 0;
    if (clicked) {
        WaitForRelease(kLeftButtonBit); // as a click in the menu is taken
        WaitFrames(1, 0);
        item = *clicked;
    } else {
        // false: a right click does not mean back on the main menu, so only item indices come
        // back.
        item = m_buttons.Choose(false);
    }
    TraceEvent("title-item", std::to_string(item));
    switch (item) {
    case kManual:
        ShowItems(false);
        ShowManual(m_session);
        ShowItems(true);
        return std::nullopt;
    case kStart:
        return Start();
    case kLoad:
        return Load();
    case kSettings:
        ShowItems(false);
        RunSubmenu(1, kSettingsSlots, 4);
        ShowItems(true);
        return std::nullopt;
    case kExtras:
        ShowItems(false);
        RunSubmenu(2, kExtrasSlots, 3);
        ShowItems(true);
        return std::nullopt;
    // The quit item, and any index not named above.
    default:
        return TitleChoice::Quit;
    }
}

std::optional<TitleChoice> TitleScreen::Requested(const ScriptException& request) const {
    switch (request.Reason()) {
    case ScriptAbort::Load:
        // The save the player chose in the menu's load dialog.
        return m_session.loadSlot >= 0 ? std::optional(TitleChoice::Load) : std::nullopt;
    case ScriptAbort::Title:
        return TitleChoice::Again;
    default:
        // A step back has no page to go back to here (its item is greyed on the title).
        return std::nullopt;
    }
}

TitleChoice TitleScreen::Start() {
    TextScript::RunState().prologueSkip =
        PrologueSeen(m_session.records) && AskYesNo(m_session, u"プロローグをスキップしますか？");
    return TitleChoice::NewGame;
}

std::optional<TitleChoice> TitleScreen::Load() {
    const GameHooks& hooks = m_session.hooks;
    // Without a load dialog hook this counts as cancelled; any negative answer keeps the title
    // running.
    const int chosen = hooks.loadDialog ? hooks.loadDialog() : kLoadCancelled;
    if (chosen == kLoadCancelled || chosen == kLoadNothing || chosen < 0) {
        return std::nullopt;
    }
    return TitleChoice::Load;
}

void TitleScreen::RunSubmenu(int column, const int* slots, int count) {
    // column 1 is settings and any other is extras; slots gives each item's place among the main
    // menu's slots, rows its atlas row.
    const int* rows = column == 1 ? kSettingsRows : kExtrasRows;
    MenuButtons buttons;
    buttons.SetSpeaker(&m_session.outlets);
    std::vector<std::unique_ptr<ScopedView<DxDraw::DxSprite>>> sprites;
    for (int i = 0; i < count; ++i) {
        MenuButtons::Button b;
        b.normal = ItemCell(column, rows[i], false);
        b.lit = ItemCell(column, rows[i], true);
        b.hit = SlotRect(m_menu, slots[i]);
        b.spoken = (column == 1 ? kSettingsWords : kExtrasWords)[i];
        b.sprite =
            m_session.hooks.root->AddChild(std::make_unique<DxDraw::DxSprite>(m_pAtlas, &b.normal));
        b.sprite->SetPosition(int(b.hit.left), int(b.hit.top));
        sprites.push_back(std::make_unique<ScopedView<DxDraw::DxSprite>>(b.sprite));
        buttons.Add(b);
    }
    // The last item is back, and a right click is mapped onto it.
    const int back = count - 1;
    for (;;) {
        int item = buttons.Choose(true);
        item = item == MenuButtons::kBack ? back : item;
        // Done before acting, so the chosen item's lit cell does not stay while its dialog or
        // screen is open.
        buttons.ShowNormal();
        WaitFrames(1, 0);
        if (item == back) {
            return;
        }
        if (column == 1) {
            // item is 0 to 2 here, the back item having returned above, so it indexes kCommands
            // within range.
            OpenSetting(item);
        } else {
            for (auto& s : sprites) {
                (*s)->Hide();
            }
            OpenExtra(item);
            for (auto& s : sprites) {
                (*s)->Show();
            }
            buttons.ShowNormal();
        }
    }
}

void TitleScreen::OpenSetting(int item) {
    // The settings dialogs open as the window menu's items do.
    static constexpr int kCommands[3] = {cmd::kSystemSettings, cmd::kSoundSettings,
                                         cmd::kChangeName};
    if (m_session.hooks.menuCommand) {
        m_session.hooks.menuCommand(kCommands[item]);
    }
}

void TitleScreen::OpenExtra(int item) {
    // Hidden for the album or the replay, whose pages add their own page picture as background.
    m_background->Hide();
    // The background comes back also when the screen is left by an abort.
    ScopeExit reshow([this] { m_background->Show(); });
    if (item == 0) {
        ShowCgAlbum(m_session);
        // Only the album comes back to the title music here; the scene replay plays it as each of
        // its pages is built.
        m_session.sounds.PlayScreenMusic(m_session.config.titleMusic);
    } else {
        ShowSceneReplay(m_session);
    }
}

TitleChoice ShowTitle(GameSession& session) {
    TitleScreen title(session);
    return title.Run();
}

bool PrologueSeen(const GameRecords& records) {
    // The prologue counts as seen once its page is marked read, as MarkPrologueSeen() does.
    return records.readPages.IsRead(TitleScreen::kProloguePage);
}

void MarkPrologueSeen(GameRecords& records) {
    records.readPages.Mark(TitleScreen::kProloguePage);
}

} // namespace velmor
