/*
 * Builds the main window's menu bar as a MenuModel tree from small Item, Submenu and Separator
 * helpers, and keeps the process-wide accelerator table. The Set, Enable and Grey functions switch
 * groups of items on or off as the game changes state. The Check functions put the radio mark on
 * one item of a group. Each group is a run of consecutive command numbers, so converting between a
 * setting and its item is arithmetic on the command number plus a table lookup for the drawing
 * speeds.
 */
#include "main/MainMenu.h"

#include <array>

namespace velmor {

namespace {

// Indexed by the command's offset from cmd::kDrawNormal, so the entries must stay in the menu's
// item order; the 0 stands for the automatic speed.
constexpr std::array<int, 6> kDrawingSpeeds{1, 2, 4, 8, 16, 0}; // 40004-40009
// The drawing-speed group ends at its automatic item, which bounds both the lookup and the radio
// range.
constexpr int kDrawLast = cmd::kDrawAuto;
// The debug menu is the third top-level menu, so its index is 2; it must stay in step with the
// list in MakeMainMenu.
constexpr size_t kDebugMenuPosition = 2;

// An item with no shortcut gets an empty one; the text is moved in rather than copied again.
MenuItem Item(int command, std::u16string text, std::u16string shortcut = {}) {
    MenuItem item;
    item.command = command;
    item.text = std::move(text);
    item.shortcut = std::move(shortcut);
    return item;
}

// A submenu carries only its text and children and sets no command.
MenuItem Submenu(std::u16string text, std::vector<MenuItem> items) {
    MenuItem item;
    item.text = std::move(text);
    item.items = std::move(items);
    return item;
}

MenuItem Separator() {
    MenuItem item;
    item.separator = true;
    return item;
}

MenuItem SystemMenu() {
    MenuItem speed = Submenu(u"描画速度", {Item(40004, u"通常"), Item(40005, u"２倍速"),
                                           Item(40006, u"４倍速"), Item(40007, u"８倍速"),
                                           Item(40008, u"１６倍速"), Item(40009, u"自動")});
    MenuItem text = Submenu(u"表示", {Item(40017, u"遅い"), Item(40018, u"普通"),
                                      Item(40019, u"速い"), Item(40020, u"最速")});
    MenuItem autoSpeed = Submenu(u"オート速度", {Item(40022, u"遅い"), Item(40023, u"普通"),
                                                 Item(40024, u"速い"), Item(40025, u"最速")});
    MenuItem scaling = Submenu(
        u"画面表示", {Item(40040, u"整数倍で拡大"), Item(40041, u"縦横比を保って拡大"),
                      Item(40042, u"ウィンドウ全体に拡大"), Separator(),
                      Item(40043, u"ドットのまま（ニアレスト）"),
                      Item(40044, u"なめらか（リニア）"), Item(40045, u"くっきり（シャープ）")});
    return Submenu(u"システム",
                   {speed, Submenu(u"メッセージ", {text, autoSpeed}), scaling,
                    Item(cmd::kResetWindowSize, u"ウィンドウサイズを戻す"),
                    Item(cmd::kSoundSettings, u"サウンド設定"),
                    Item(cmd::kMuteInBackground, u"非アクティブ時は消音"),
                    Item(cmd::kSelfVoicing, u"読み上げ", u"V"),
                    Item(cmd::kSystemSettings, u"システム設定"),
                    Item(cmd::kKeySettings, u"キー設定"), Item(cmd::kChangeName, u"名前変更"),
                    Item(cmd::kManual, u"マニュアル"), Separator(), Item(cmd::kExit, u"終了(&X)")});
}

MenuItem ScenarioMenu() {
    return Submenu(u"シナリオ",
                   {Item(cmd::kReturnToTitle, u"タイトルに戻る(&X)"), Separator(),
                    Item(cmd::kSave, u"セーブする(&S)"), Item(cmd::kLoad, u"ロードする(&L)"),
                    Separator(), Item(cmd::kStepBack, u"少し戻る(&B)", u"Ctrl+Z")});
}

// Gives every listed command the same enabled state, in list order.
void EnableAll(MenuModel& menu, std::initializer_list<int> commands, bool enabled) {
    for (int command : commands) {
        menu.Enable(command, enabled);
    }
}

} // namespace

const AcceleratorTable& MainAccelerators() {
    // The lambda runs once on first use; the static keeps the table alive for the process's life
    // and returns the same reference on every call.
    static const AcceleratorTable table = [] {
        AcceleratorTable t;
        t.Add(accelkey::kEnter, keymod::kAlt, cmd::kToggleFullScreen);
        t.Add(accelkey::kF1 + 9, 0, cmd::kMenuKey); // F10
        t.Add('Z', keymod::kCtrl, cmd::kStepBack);
        t.Add('V', 0, cmd::kSelfVoicing);
        return t;
    }();
    return table;
}

MenuModel MakeMainMenu(int debugLevel) {
    MenuModel menu;
    // All three menus are built first, and the debug one is then dropped by position when not in
    // debug mode.
    menu.TopLevel() = {SystemMenu(), ScenarioMenu(),
                       Submenu(u"デバッグ", {Item(cmd::kShowVariables, u"変数表示")})};
    if (debugLevel == 0) {
        menu.RemoveTopLevel(kDebugMenuPosition);
    }
    return menu;
}

void GreyScriptMenus(MenuModel& menu) {
    EnableAll(menu,
              {cmd::kReturnToTitle, cmd::kSave, cmd::kLoad, cmd::kStepBack, cmd::kShowVariables},
              false);
}

void SetLogoMenus(MenuModel& menu, bool logoPlaying) {
    EnableAll(menu,
              {cmd::kSoundSettings, cmd::kSystemSettings, cmd::kKeySettings, cmd::kChangeName},
              !logoPlaying);
}

void EnableTitleMenus(MenuModel& menu) {
    menu.Enable(cmd::kReturnToTitle, true);
}

void EnableGameMenus(MenuModel& menu) {
    EnableAll(menu, {cmd::kReturnToTitle, cmd::kLoad}, true);
}

void SetPageWaitMenus(MenuModel& menu, bool waiting, bool replay, bool canStepBack) {
    menu.Enable(cmd::kShowVariables, waiting);
    // Saving also needs a replay not to be running; while waiting is false, all three items are
    // greyed whatever the other flags say.
    menu.Enable(cmd::kSave, waiting && !replay);
    menu.Enable(cmd::kStepBack, waiting && canStepBack);
}

void SetSceneReplayMenus(MenuModel& menu, bool replaying) {
    // When replaying stops, only the title item's text changes back; nothing is greyed here.
    if (replaying) {
        EnableGameMenus(menu);
    }
    menu.SetText(cmd::kReturnToTitle,
                 replaying ? u"再生メニューに戻る(&X)" : u"タイトルに戻る(&X)");
}

int DrawingSpeedOf(int command) {
    // A command outside the group gives -1, so callers can test it with >= 0.
    if (command < cmd::kDrawNormal || command > kDrawLast) {
        return -1;
    }
    // For example, kDrawNormal + 2 gives offset 2, which maps to speed 4.
    return kDrawingSpeeds[static_cast<size_t>(command - cmd::kDrawNormal)];
}

int DrawingSpeedCommand(int drawingSpeed) {
    for (size_t i = 0; i < kDrawingSpeeds.size(); ++i) {
        if (kDrawingSpeeds[i] == drawingSpeed) {
            return cmd::kDrawNormal + static_cast<int>(i);
        }
    }
    // A speed with no item, such as 3, gives 0, so the radio check marks nothing.
    return 0;
}

void CheckDrawingSpeed(MenuModel& menu, int drawingSpeed) {
    menu.CheckRadio(cmd::kDrawNormal, kDrawLast, DrawingSpeedCommand(drawingSpeed));
}

// "表示" lists the speeds from slow to fastest, the indices run the other way.
int TextSpeedCommand(int index) {
    // Index 0 maps to kTextFastest and index 3 to kTextFastest - 3; any other index gives 0.
    return index >= 0 && index <= 3 ? cmd::kTextFastest - index : 0;
}

int TextSpeedIndex(int command) {
    return command >= cmd::kTextSlow && command <= cmd::kTextFastest ? cmd::kTextFastest - command
                                                                     : -1;
}

// "オート速度" too, after the item-less 40021 for index 0.
int AutoSpeedCommand(int index) {
    if (index == 0) {
        return cmd::kAutoNone;
    }
    // Index 1 maps to kAutoFastest and index 4 to kAutoFastest - 3, so this is the inverse of
    // AutoSpeedIndex.
    return index >= 1 && index <= 4 ? cmd::kAutoFastest + 1 - index : 0;
}

int AutoSpeedIndex(int command) {
    if (command == cmd::kAutoNone) {
        return 0;
    }
    return command >= cmd::kAutoSlow && command <= cmd::kAutoFastest
               ? cmd::kAutoFastest + 1 - command
               : -1;
}

void CheckTextSpeed(MenuModel& menu, int index) {
    menu.CheckRadio(cmd::kTextSlow, cmd::kTextFastest, TextSpeedCommand(index));
}

void CheckAutoSpeed(MenuModel& menu, int index) {
    // The radio range starts at kAutoNone, so with index 0 the item-less command is the checked
    // one and the four visible items lose their marks.
    menu.CheckRadio(cmd::kAutoNone, cmd::kAutoFastest, AutoSpeedCommand(index));
}

std::optional<ScaleMode> ScaleModeOf(int command) {
    if (command < cmd::kScaleInteger || command > cmd::kScaleStretch) {
        return std::nullopt;
    }
    // Relies on ScaleMode listing its values in the same order as commands 40040-40042.
    return static_cast<ScaleMode>(command - cmd::kScaleInteger);
}

std::optional<ScaleFilter> ScaleFilterOf(int command) {
    if (command < cmd::kFilterNearest || command > cmd::kFilterSharp) {
        return std::nullopt;
    }
    return static_cast<ScaleFilter>(command - cmd::kFilterNearest);
}

void CheckScaling(MenuModel& menu, const WindowSetup& setup) {
    // Adding the enum's value back to the first command reverses ScaleModeOf and ScaleFilterOf, so
    // a setup read from the settings checks matching items.
    menu.CheckRadio(cmd::kScaleInteger, cmd::kScaleStretch,
                    cmd::kScaleInteger + static_cast<int>(setup.mode));
    menu.CheckRadio(cmd::kFilterNearest, cmd::kFilterSharp,
                    cmd::kFilterNearest + static_cast<int>(setup.filter));
}

} // namespace velmor
