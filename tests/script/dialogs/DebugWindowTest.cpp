// Dialog 117 and its lists: the page information, reading and changing a variable, the
// checks before a jump and the jump taken when the page wait ends.
#include "script/dialogs/DebugWindow.h"
#include "../ScriptTestSupport.h"
#include "DialogTestPlatform.h"
#include "script/dialogs/VariableList.h"
#include "textscript/VariableStore.h"

#include <gtest/gtest.h>

#include <climits>

namespace velmor {
namespace {

using D = DebugWindow;
using Box = test::DialogTestPlatform::Box;

// ReadDecimal skips leading spaces and tabs, takes one optional sign and then ASCII digits up to
// the first other character, and clamps a value that overflows int32 to INT32_MAX or INT32_MIN, as
// the last four cases show.
TEST(DebugWindowReadTest, TheValueIsTheDecimalNumberAtTheStartOfTheText) {
    const struct {
        std::u16string text;
        int32_t value;
    } cases[] = {
        {u"42", 42},
        {u"  -7", -7},
        {u"\t+5", 5},
        {u"12abc", 12},
        {u"abc12", 0},
        {u"-", 0},
        {u"1 2", 1},
        {u"２", 0}, // full-width digits are no digits
        {u"2147483647", INT32_MAX},
        {u"99999999999999999999", INT32_MAX},
        {u"-2147483648", INT32_MIN},
        {u"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases) {
        // The text is printed as UTF-8 so a failure names its case.
        EXPECT_EQ(ReadDecimal(c.text), c.value) << Utf16ToUtf8(c.text);
    }
}

// "A" without a page break before it; "TARGET" after one.
constexpr std::string_view kScript = ".LAB A\n"
                                     "一頁目\n"
                                     "\n"
                                     "二頁目\n"
                                     "\n"
                                     ".LAB TARGET\n"
                                     "三頁目\n"
                                     "\n";

// The window needs a compiled script, so each test compiles kScript into a group tied to the
// fixture's session.
class DebugWindowTest : public ::testing::Test {
protected:
    // m_group's initializer uses game.session, which works because game is declared first and so
    // is built before m_group.
    DebugWindowTest() : m_group(test::CompileGame(game.session, kScript)) {}

    // Gives the boxes `text`, presses `button` and says what the boxes said.
    std::vector<Box> Press(D& window, int button,
                           std::vector<std::pair<int, std::u16string>> text) {
        // Clearing the platform's list first makes the return value hold only the boxes this press
        // showed.
        p.platform.said.clear();
        for (auto& [id, value] : text) {
            // SetText also calls OnChange, as a player's typing would.
            test::SetText(window, id, value);
        }
        window.OnCommand(button);
        return p.platform.said;
    }

    test::GameFixture game;
    test::ScopedDialogPlatform p;
    std::unique_ptr<ScriptStateGroup_App> m_group;
};

// True only when the press showed exactly one box with this text and caption.
bool Said(const std::vector<Box>& said, std::u16string_view text, std::u16string_view caption) {
    return said.size() == 1 && said[0].text == text && said[0].caption == caption;
}

TEST_F(DebugWindowTest, ShowsAVariableOrSaysWhyNot) {
    TextScript::SetVariable(TextScript::LiveVariables(), u"SCORE", -12);
    D window(game.session, *m_group);
    window.OnOpen();
    EXPECT_TRUE(
        Said(Press(window, D::kShow, {{D::kName, u""}}), u"変数名を入力してください", u"エラー"));
    EXPECT_TRUE(
        Said(Press(window, D::kShow, {{D::kName, u"NONE"}}), u"変数がありません", u"エラー"));
    // The lookup ignores case: "score" finds SCORE, shows no box and puts -12 in the value field.
    EXPECT_TRUE(Press(window, D::kShow, {{D::kName, u"score"}}).empty());
    EXPECT_EQ(window.Control(D::kValue)->text, u"-12");
    EXPECT_FALSE(window.Ended());
}

TEST_F(DebugWindowTest, ChangesAVariableAndAsksBeforeMakingOne) {
    TextScript::VariableStore& live = TextScript::LiveVariables();
    TextScript::SetVariable(live, u"SCORE", 1);
    D window(game.session, *m_group);
    window.OnOpen();
    EXPECT_TRUE(Said(Press(window, D::kChange, {{D::kName, u""}, {D::kValue, u"5"}}),
                     u"変数名を入力してください", u"エラー"));
    EXPECT_TRUE(Said(Press(window, D::kChange, {{D::kName, u"SCORE"}, {D::kValue, u""}}),
                     u"数値を入力してください", u"エラー"));
    // The name SCORE is still in its box from the previous press, so only the value is given;
    // "12abc" reads as 12.
    EXPECT_TRUE(Said(Press(window, D::kChange, {{D::kValue, u"12abc"}}), u"変更しました", u"変数"));
    EXPECT_EQ(TextScript::EvaluateOperand(u"SCORE", 0), 12);
    Press(window, D::kChange, {{D::kValue, u"x7"}});
    // "x7" reads as 0, and the change still happens.
    EXPECT_EQ(TextScript::EvaluateOperand(u"SCORE", -1), 0);

    // Answering no to the question leaves the store without NEW, and the yes/no box is the only
    // box shown.
    p.platform.answers = {IDNO};
    std::vector<Box> said = Press(window, D::kChange, {{D::kName, u"NEW"}, {D::kValue, u"3"}});
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].text, u"変数がありません。新たに現在の数値で追加しますか？");
    EXPECT_EQ(said[0].flags & mb::kButtonsMask, mb::kYesNo);
    EXPECT_EQ(TextScript::FindVariable(live, u"NEW"), nullptr);

    p.platform.answers = {IDYES};
    // The boxes still hold NEW and 3, so an empty press repeats the request; after yes, a second
    // box confirms and NEW holds 3.
    said = Press(window, D::kChange, {});
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[1].text, u"変更しました");
    EXPECT_EQ(TextScript::EvaluateOperand(u"NEW", -1), 3);
    EXPECT_FALSE(window.Ended());
}

// Each case uses a fresh window on the same session, and only the last one asks for a jump.
TEST_F(DebugWindowTest, AJumpNeedsALabelWithAPageBreakBeforeIt) {
    const struct {
        std::u16string label;
        std::u16string said; // empty: the jump is asked for
    } cases[] = {
        {u"", u"ラベル名を入力してください"},
        {u"NOWHERE", u"指定したラベルがありません"},
        {u"A", u"ラベルの直前にページ区切りがありません"},
        {u"target", u""},
    };
    for (const auto& c : cases) {
        D window(game.session, *m_group);
        window.OnOpen();
        std::vector<Box> said = Press(window, D::kJump, {{D::kLabel, c.label}});
        SCOPED_TRACE(Utf16ToUtf8(c.label));
        std::u16string label;
        if (c.said.empty()) {
            EXPECT_TRUE(said.empty());
            EXPECT_TRUE(window.Ended());
            EXPECT_EQ(window.Result(), D::kJumped);
            // The session holds the label exactly as typed, lower case included, though the script
            // spells it TARGET.
            ASSERT_TRUE(game.session.TakeJump(label));
            EXPECT_EQ(label, u"target");
        } else {
            EXPECT_TRUE(Said(said, c.said, u"エラー"));
            EXPECT_FALSE(window.Ended());
            EXPECT_FALSE(game.session.TakeJump(label));
        }
    }
}

// The background's kind decides which field shows its name: a picture fills the background field,
// characters fill the characters field, and black or white show those words instead.
TEST_F(DebugWindowTest, ThePageInformationShowsTheScene) {
    const struct {
        uint8_t kind;
        const char16_t* grp;
        const char16_t* chr;
    } backgrounds[] = {
        {SceneState::kBlack, u"Black", u"-----"},
        {SceneState::kWhite, u"White", u"-----"},
        {SceneState::kPicture, u"B010000", u"-----"},
        {SceneState::kCharacters, u"-----", u"B010000"},
    };
    for (const auto& b : backgrounds) {
        game.session.scene.background.kind = b.kind;
        // The same name is set for every kind, so only the kind changes the fields.
        game.session.scene.background.SetName(u"B010000");
        D window(game.session, *m_group);
        window.OnOpen();
        EXPECT_EQ(window.Control(D::kBackground)->text, b.grp);
        EXPECT_EQ(window.Control(D::kCharacters)->text, b.chr);
    }
    SceneState& scene = game.session.scene;
    scene.characters.kind = 1;
    scene.characters.SetName(u"T000101");
    scene.music.kind = 1;
    scene.music.SetName(u"M01");
    scene.effect1.kind = SceneState::kEffectLoop;
    scene.effect1.SetName(u"SE_CROWD");
    scene.effect2.kind = SceneState::kEffectOnce;
    scene.effect2.SetName(u"SE_CHIME");
    D window(game.session, *m_group);
    window.OnOpen();
    EXPECT_EQ(window.Control(D::kLayer)->text, u"T000101");
    EXPECT_EQ(window.Control(D::kMusic)->text, u"M01");
    EXPECT_EQ(window.Control(D::kEffect1)->text, u"SE_CROWD (Loop)");
    // Only a looping effect is shown; a one-shot effect shows the dash placeholder.
    EXPECT_EQ(window.Control(D::kEffect2)->text, u"-----");
    EXPECT_EQ(window.Control(D::kLine)->text, u"-----"); // no command runs
    // A default SceneState leaves every field on the dash placeholder.
    game.session.scene = SceneState{};
    D empty(game.session, *m_group);
    empty.OnOpen();
    EXPECT_EQ(empty.Control(D::kLayer)->text, u"-----");
    EXPECT_EQ(empty.Control(D::kMusic)->text, u"-----");
}

TEST_F(DebugWindowTest, TheListsShowEveryVariableAlignedAndTheUnlockedScenes) {
    TextScript::VariableStore& live = TextScript::LiveVariables();
    TextScript::SetVariable(live, u"B", 2);
    TextScript::SetVariable(live, u"ALONGNAME9", -1);
    game.session.records.scenes.Add(u"SCENE1");
    std::vector<std::vector<std::u16string>> shown;
    // The callback answers any dialog that has the variable list's list control, so both lists
    // pass through it, and it ends each with OK.
    p.platform.play = [&shown](DialogModel& d) {
        if (DialogControl* list = d.Control(VariableList::kList)) {
            shown.push_back(list->items);
            d.OnCommand(kDialogOk);
        }
    };
    D window(game.session, *m_group);
    window.OnOpen();
    window.OnCommand(D::kVariables);
    window.OnCommand(D::kSceneFlags);
    EXPECT_EQ(p.platform.opened,
              (std::vector<std::u16string>{u"変数一覧", u"シーン再生フラグ一覧"}));
    ASSERT_EQ(shown.size(), 2u);
    // B, set first, is padded on the left to eight columns, while the ten-letter name gets no
    // padding.
    EXPECT_EQ(shown[0], (std::vector<std::u16string>{u"ALONGNAME9 : -1", u"       B : 2"}));
    EXPECT_EQ(shown[1], std::vector<std::u16string>{u"SCENE1"});
    EXPECT_FALSE(window.Ended());
    // The window stays open after both lists and closes only on cancel, with kClosed as its
    // result.
    window.OnCommand(kDialogCancel);
    EXPECT_EQ(window.Result(), D::kClosed);
}

TEST_F(DebugWindowTest, WithoutARunningScriptTheCommandOpensNothing) {
    // ShowDebugWindow needs the running group; without one it opens nothing.
    TextScript::RunState().currentGroup = nullptr;
    ShowDebugWindow(game.session);
    EXPECT_TRUE(p.platform.opened.empty());
    TextScript::RunState().currentGroup = m_group.get();
    ShowDebugWindow(game.session);
    EXPECT_EQ(p.platform.opened, std::vector<std::u16string>{u"デバッグウィンドウ"});
    // The group is cleared again because m_group is destroyed with the fixture and must not be
    // left as the running group.
    TextScript::RunState().currentGroup = nullptr;
}

TEST(DebugWindowRunTest, TheJumpIsTakenWhenThePageWaitEnds) {
    test::GameFixture game;
    std::unique_ptr<ScriptStateGroup_App> group = test::CompileGame(game.session, kScript);
    std::u16string line;
    int clickAt = -1;
    // Called on each frame: the first time the trace shows a wait, the window is opened on the
    // live group and asked to jump.
    game.frames.script = [&](int f, test::FakePlatform& p) {
        if (clickAt < 0 && game.trace.Has("wait")) {
            D window(game.session, *group);
            window.OnOpen();
            line = window.Control(D::kLine)->text;
            test::SetText(window, D::kLabel, u"TARGET");
            window.OnCommand(D::kJump);
            EXPECT_EQ(window.Result(), D::kJumped);
            // Two frames later a click ends the page wait, and a second click forty frames after
            // that ends the next one.
            clickAt = f + 2;
        }
        // The left button is down only on those exact frames, so each click is one press.
        p.SetKey(key::kMouseLeft, f == clickAt || (clickAt > 0 && f == clickAt + 40));
    };
    // The run ends normally; the jump skips the second page and lands on the third.
    EXPECT_EQ(group->Run(-1), ScriptAbort::None);
    // The page break's node records line 5, where the compiler stood after it; the
    // window shows one less.
    EXPECT_EQ(line, u"4");
    EXPECT_TRUE(game.trace.Has("text \"一頁目\""));
    EXPECT_FALSE(game.trace.Has("text \"二頁目\""));
    EXPECT_TRUE(game.trace.Has("text \"三頁目\""));
}

} // namespace
} // namespace velmor
