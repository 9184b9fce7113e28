/*
 * Checks the main menu that MakeMainMenu builds: its whole item tree with texts and command ids,
 * how the stage functions grey and enable items from logo through title to play, the title item's
 * text during a scene replay, and the accelerator table. Flatten turns the tree into strings so a
 * whole menu compares in one expectation, and Availability packs the enabled flags of eight
 * changing items into a digit string.
 */
#include "main/MainMenu.h"

#include "lib/Text.h"

#include <gtest/gtest.h>

#include <map>

namespace velmor {
namespace {

// Every item as "menu/submenu/text=command" ("-" for a separator), in menu order.
void Flatten(const std::vector<MenuItem>& items, const std::string& path,
             std::vector<std::string>& out) {
    // A separator is checked first; an item with children only adds its text and "/" to the path
    // of its children, so submenus themselves produce no entry.
    for (const MenuItem& item : items) {
        if (item.separator) {
            out.push_back(path + "-");
        } else if (!item.items.empty()) {
            Flatten(item.items, path + Utf16ToUtf8(item.text) + "/", out);
        } else {
            out.push_back(path + Utf16ToUtf8(item.text) + "=" + std::to_string(item.command));
        }
    }
}

// The debug menu appears for arguments 1 and 2 but not for 0, where only two top-level menus
// remain.
TEST(MainMenuTest, HoldsEveryItemWithItsTextAndCommandAndTheDebugMenuOnlyWithD) {
    std::vector<std::string> items;
    Flatten(MakeMainMenu(1).TopLevel(), "", items);
    const std::vector<std::string> expected = {
        "システム/描画速度/通常=40004",
        "システム/描画速度/２倍速=40005",
        "システム/描画速度/４倍速=40006",
        "システム/描画速度/８倍速=40007",
        "システム/描画速度/１６倍速=40008",
        "システム/描画速度/自動=40009",
        "システム/メッセージ/表示/遅い=40017",
        "システム/メッセージ/表示/普通=40018",
        "システム/メッセージ/表示/速い=40019",
        "システム/メッセージ/表示/最速=40020",
        "システム/メッセージ/オート速度/遅い=40022",
        "システム/メッセージ/オート速度/普通=40023",
        "システム/メッセージ/オート速度/速い=40024",
        "システム/メッセージ/オート速度/最速=40025",
        "システム/画面表示/整数倍で拡大=40040",
        "システム/画面表示/縦横比を保って拡大=40041",
        "システム/画面表示/ウィンドウ全体に拡大=40042",
        "システム/画面表示/-",
        "システム/画面表示/ドットのまま（ニアレスト）=40043",
        "システム/画面表示/なめらか（リニア）=40044",
        "システム/画面表示/くっきり（シャープ）=40045",
        "システム/ウィンドウサイズを戻す=40046",
        "システム/サウンド設定=40027",
        "システム/非アクティブ時は消音=40047",
        "システム/読み上げ=40060",
        "システム/システム設定=40028",
        "システム/キー設定=40031",
        "システム/名前変更=40029",
        "システム/マニュアル=40030",
        "システム/-",
        "システム/終了(&X)=40000",
        "シナリオ/タイトルに戻る(&X)=40003",
        "シナリオ/-",
        "シナリオ/セーブする(&S)=40010",
        "シナリオ/ロードする(&L)=40011",
        "シナリオ/-",
        "シナリオ/少し戻る(&B)=40012",
        "デバッグ/変数表示=40013",
    };
    EXPECT_EQ(items, expected);
    EXPECT_NE(MakeMainMenu(2).Find(cmd::kShowVariables), nullptr);

    MenuModel plain = MakeMainMenu(0);
    ASSERT_EQ(plain.TopLevel().size(), 2u);
    EXPECT_EQ(plain.Find(cmd::kShowVariables), nullptr);
    EXPECT_NE(plain.Find(cmd::kLoad), nullptr);
}

// The items whose availability changes, with "1" for enabled and "0" for greyed, in the
// order 40003, 40010, 40011, 40012, 40013, 40027, 40028, 40029.
std::string Availability(const MenuModel& menu) {
    std::string out;
    for (int id : {40003, 40010, 40011, 40012, 40013, 40027, 40028, 40029}) {
        // Find's result is used unchecked, so every listed id must exist; 40013 is the debug item,
        // so only menus built with a nonzero argument can be passed here.
        out += menu.Find(id)->enabled ? '1' : '0';
    }
    return out;
}

TEST(MainMenuTest, AvailabilityFollowsTheStagesOfTheGame) {
    MenuModel menu = MakeMainMenu(1);
    std::vector<std::pair<std::string, std::string>> seen;
    auto note = [&](const char* stage) { seen.push_back({stage, Availability(menu)}); };
    // The logo greys even the settings items 40027 to 40029; "after logo" enables only them, and
    // greying for the next pass restores that same "00000111".
    GreyScriptMenus(menu);
    SetLogoMenus(menu, true);
    note("logo");
    SetLogoMenus(menu, false);
    note("after logo");
    GreyScriptMenus(menu);
    EnableTitleMenus(menu);
    note("title");
    EnableGameMenus(menu);
    note("game");
    // From the traces, the third argument enables 40012 ("11101111" to "11111111"); with the
    // second argument true, as in the replay case, 40010 (save) stays greyed, giving "10111111".
    // With the first argument false, the menu falls back to the game state "10100111".
    SetPageWaitMenus(menu, true, false, false);
    note("first page wait");
    SetPageWaitMenus(menu, true, false, true);
    note("page wait");
    SetPageWaitMenus(menu, false, false, true);
    note("page read");
    SetSceneReplayMenus(menu, true);
    SetPageWaitMenus(menu, true, true, true);
    note("replay page wait");
    GreyScriptMenus(menu);
    note("next pass");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"logo", "00000000"},      {"after logo", "00000111"},       {"title", "10000111"},
        {"game", "10100111"},      {"first page wait", "11101111"},  {"page wait", "11111111"},
        {"page read", "10100111"}, {"replay page wait", "10111111"}, {"next pass", "00000111"},
    };
    EXPECT_EQ(seen, expected);
}

TEST(MainMenuTest, TheTitleItemLeadsBackToTheReplayMenuWhileAReplayRuns) {
    MenuModel menu = MakeMainMenu(0);
    SetSceneReplayMenus(menu, true);
    // The replay state changes the item's text, and turning the state off restores the title text.
    EXPECT_EQ(menu.Find(cmd::kReturnToTitle)->text, u"再生メニューに戻る(&X)");
    SetSceneReplayMenus(menu, false);
    EXPECT_EQ(menu.Find(cmd::kReturnToTitle)->text, u"タイトルに戻る(&X)");
}

TEST(MainMenuTest, AcceleratorsAreAltEnterF10CtrlZAndV) {
    const AcceleratorTable& table = MainAccelerators();
    EXPECT_EQ(table.Entries().size(), 4u);
    // accelkey::kF1 + 9 is the F10 of the test's name, which opens the menu.
    EXPECT_EQ(table.CommandFor(accelkey::kEnter, keymod::kAlt), cmd::kToggleFullScreen);
    EXPECT_EQ(table.CommandFor(accelkey::kF1 + 9, 0), cmd::kMenuKey);
    EXPECT_EQ(table.CommandFor('Z', keymod::kCtrl), cmd::kStepBack);
    EXPECT_EQ(table.CommandFor('V', 0), cmd::kSelfVoicing);
    EXPECT_EQ(table.CommandFor('V', keymod::kCtrl), 0); // Ctrl+V is not V
    EXPECT_EQ(&MainAccelerators(), &table);             // one table for the process
}

} // namespace
} // namespace velmor
