// The scene replay: the `sceneplay` layout read from config.xml (its defaults, and every
// malformed or missing part an error that names it), the unlock test, and a replayed run
// that leaves the variables alone, never jumps with PJP, ends at its SED and puts replay
// mode and the menu back. Also the title's item places and the manual's page turns.
#include "script/screens/SceneReplay.h"
#include "../ScriptTestSupport.h"
#include "ThumbnailLayoutTestSupport.h"
#include "misc/Error.h"
#include "script/core/NameList.h"
#include "script/screens/Manual.h"
#include "script/screens/SceneReplayLayout.h"
#include "script/screens/TitleScreen.h"
#include "textscript/VariableStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor {
namespace {

// Unlike the album's helper, this one puts nothing beside `sceneplay`, so `attributes` and `body`
// make up the whole element.
std::string Config(const std::string& attributes, const std::string& body) {
    return "<config><sceneplay" + attributes + ">" + body + "</sceneplay></config>";
}

TEST(SceneReplayLayoutTest, ReadsThePagesAndButtonsWithTheDefaultSizes) {
    const SceneReplayLayout l =
        ReadSceneReplayLayout(Config(kPageButtons, R"(<page><cg pos="100,140" flag="SC_A"/>
        <cg pos="330, 140" flag="SC_B">not used</cg></page><page><cg pos="100,140" flag="SC_C"/></page>)"));
    EXPECT_EQ(l.width, 140);
    EXPECT_EQ(l.height, 105);
    EXPECT_EQ(l.litX, 0);
    EXPECT_EQ(l.rowStep, 0);
    ASSERT_EQ(l.pages.size(), 2u);
    ASSERT_EQ(l.pages[0].size(), 2u);
    EXPECT_EQ(l.pages[0][1].flag, u"SC_B");
    EXPECT_EQ(l.pages[0][1].pos.x, 330);
    // Page 0 holds two entries, so page 1 starts at global index 2, and the total counts the
    // entries of every page: 2 + 1 = 3.
    EXPECT_EQ(l.FirstIndex(1), 2);
    EXPECT_EQ(l.Total(), 3);
    const SceneReplayLayout::PageButton& next = l.buttons[SceneReplayLayout::kNext];
    // `next="180,548,120,40,256,600,256,640"` gives the place 180..300 by 548..588. The normal and
    // lit pictures start at (256,600) and (256,640) and share the place's 120 by 40 size.
    EXPECT_EQ(next.place, (RECT{180, 548, 300, 588}));
    EXPECT_EQ(next.normal, (RECT{256, 600, 376, 640}));
    EXPECT_EQ(next.lit, (RECT{256, 640, 376, 680}));
}

TEST(SceneReplayLayoutTest, ThumbnailCellsFollowTheirIndexAndTheLockedRowComesLast) {
    const SceneReplayLayout l = ReadSceneReplayLayout(
        Config(std::string(kPageButtons) + R"( width="70" height="50" thumbsize="70,52")",
               R"(<page><cg pos="0,0" flag="A"/><cg pos="0,0" flag="B"/></page>)"));
    // A cell's top is its row times the thumbsize's second number: 1 × 52 = 52. Its height is the
    // `height` attribute: 52 + 50 = 102. The lit picture begins 70 further right.
    EXPECT_EQ(l.ThumbnailCell(1, false), (RECT{0, 52, 70, 102}));
    EXPECT_EQ(l.ThumbnailCell(1, true), (RECT{70, 52, 140, 102}));
    // The row after the last picture, here 2, holds the locked picture: 2 × 52 = 104.
    EXPECT_EQ(l.ThumbnailCell(l.Total(), false), (RECT{0, 104, 70, 154}));
    // A row far past any picture stays a rectangle that shows nothing, without overflow.
    const RECT far = l.ThumbnailCell(2'000'000'000, false);
    EXPECT_GT(far.bottom, far.top);
}

TEST(SceneReplayLayoutTest, AMissingOrMalformedPartIsAnErrorThatNamesIt) {
    const std::string page = R"(<page><cg pos="1,2" flag="A"/></page>)";
    struct Case {
        std::string xml;
        std::u16string message;
    };
    // The `exit` attribute must have exactly eight numbers, and six or nine are malformed, as is a
    // negative size. So are a zero height, a one-number thumbsize and a number past the int32
    // range. A file cut short is reported as unparsable, not as a missing element.
    const std::vector<Case> cases = {
        {"<config><cgalbum/></config>", u"config.xml: element 'sceneplay' is missing"},
        {"<config><sceneplay", u"config.xml: the file cannot be parsed"},
        {Config(kPageButtons, ""), u"config.xml: element 'sceneplay/page' is missing"},
        {Config(R"( prev="1,2,3,4,5,6,7,8" next="1,2,3,4,5,6,7,8")", page),
         u"config.xml: attribute 'exit' of 'sceneplay' is missing"},
        {Config(R"( exit="660,548,120,40,0,600" prev="1,2,3,4,5,6,7,8" next="1,2,3,4,5,6,7,8")",
                page),
         u"config.xml: attribute 'exit' of 'sceneplay' is malformed"},
        {Config(R"( exit="1,2,3,4,5,6,7,8,9" prev="1,2,3,4,5,6,7,8" next="1,2,3,4,5,6,7,8")", page),
         u"config.xml: attribute 'exit' of 'sceneplay' is malformed"},
        {Config(R"( exit="1,2,-3,4,5,6,7,8" prev="1,2,3,4,5,6,7,8" next="1,2,3,4,5,6,7,8")", page),
         u"config.xml: attribute 'exit' of 'sceneplay' is malformed"},
        {Config(std::string(kPageButtons) + R"( width="wide")", page),
         u"config.xml: attribute 'width' of 'sceneplay' is malformed"},
        {Config(std::string(kPageButtons) + R"( height="0")", page),
         u"config.xml: attribute 'height' of 'sceneplay' is malformed"},
        {Config(std::string(kPageButtons) + R"( thumbsize="140")", page),
         u"config.xml: attribute 'thumbsize' of 'sceneplay' is malformed"},
        {Config(std::string(kPageButtons) + R"( thumbsize="140,99999999999")", page),
         u"config.xml: attribute 'thumbsize' of 'sceneplay' is malformed"},
        {Config(kPageButtons, R"(<page><cg flag="A"/></page>)"),
         u"config.xml: attribute 'pos' of 'sceneplay/page/cg' is missing"},
        {Config(kPageButtons, R"(<page><cg pos="1" flag="A"/></page>)"),
         u"config.xml: attribute 'pos' of 'sceneplay/page/cg' is malformed"},
        {Config(kPageButtons, R"(<page><cg pos="1,2"/></page>)"),
         u"config.xml: attribute 'flag' of 'sceneplay/page/cg' is missing"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayoutErrorOf(ReadSceneReplayLayout, c.xml), c.message) << c.xml;
    }
}

// Matching is whole-name with case ignored, so a prefix such as "SC_ROO" and an empty flag unlock
// nothing.
TEST(SceneReplayLayoutTest, AnEntryIsUnlockedWhenItsFlagIsInTheSceneListIgnoringCase) {
    NameList scenes;
    scenes.Add(u"SC_ROOF");
    EXPECT_TRUE(IsSceneUnlocked(scenes, u"sc_roof"));
    EXPECT_FALSE(IsSceneUnlocked(scenes, u"SC_ROO"));
    EXPECT_FALSE(IsSceneUnlocked(scenes, u""));
}

TEST(TitleLayoutTest, ItemsLieEvery48PixelsAndTheManualWrapsBothWays) {
    // Item n is 248 by 40 at the menu's origin, moved down 48 × n: item 5 starts at 248 + 240 =
    // 488.
    EXPECT_EQ(TitleScreen::SlotRect(POINT{524, 248}, 0), (RECT{524, 248, 772, 288}));
    EXPECT_EQ(TitleScreen::SlotRect(POINT{524, 248}, 5), (RECT{524, 488, 772, 528}));
    // Turns wrap over pages 0 to 3 in both directions.
    EXPECT_EQ(Manual::Turn(0, Manual::kPrevious), 3);
    EXPECT_EQ(Manual::Turn(3, Manual::kNext), 0);
    EXPECT_EQ(Manual::Turn(1, Manual::kNext), 2);
}

class SceneReplayRunTest : public ::testing::Test {
protected:
    SceneReplayRunTest() {
        GetSettings().messageWait = 0;
        // A click every twentieth frame moves the script past each page that waits for input.
        game.ClickOn([](int f) { return f % 20 == 0; });
        // The hook records each switch of the replay's menus. `s_menus` is static so the lambda,
        // which captures nothing, can reach it.
        game.session.hooks.sceneReplayMenus = [](bool on) { s_menus.push_back(on); };
        s_menus.clear();
        // The script sets X to 1 before the label. SC_A adds 5 to X and, since X is 1, would jump
        // to AWAY with PJP. Its scene text comes before SED, and more text follows SED.
        m_group = test::CompileGame(
            game.session, "始まり\n.PST X = 1\n\n"
                          ".LAB SC_A\n.SFS SC_A\n.PST X + 5\n.PJP X = 1 AWAY\n場面\n.SED\n"
                          "続き\n\n.LAB AWAY\n飛んだ\n\n");
        TextScript::RunState().currentGroup = m_group.get();
    }
    // Cleared in the destructor body, which runs before `m_group` is freed, so no later test sees
    // a pointer to the freed group.
    ~SceneReplayRunTest() override { TextScript::RunState().currentGroup = nullptr; }

    static inline std::vector<bool> s_menus;
    test::GameFixture game;
    std::unique_ptr<ScriptStateGroup_App> m_group;
};

TEST_F(SceneReplayRunTest, AReplayChangesNoVariableNeverJumpsAndEndsAtItsSED) {
    TextScript::SetVariable(TextScript::LiveVariables(), u"X", 1);
    // The lowercase flag still finds the label SC_A.
    EXPECT_EQ(SceneReplay::Replay(game.session, u"sc_a"), ScriptAbort::None);
    // X keeps its value 1 despite the `.PST X + 5` in the scene.
    EXPECT_EQ(TextScript::EvaluateOperand(u"X", 0), 1);
    EXPECT_TRUE(game.trace.Has("replay sc_a"));
    EXPECT_TRUE(game.trace.Has("text \"場面\""));
    // Had PJP jumped, the text after AWAY would have been shown, and text after SED means the run
    // did not stop at its end.
    EXPECT_FALSE(game.trace.Has("text \"飛んだ\""));
    EXPECT_FALSE(game.trace.Has("text \"続き\""));
    EXPECT_TRUE(game.trace.Has("replay-end 0"));
    EXPECT_FALSE(game.session.play.sceneReplay);
    EXPECT_FALSE(TextScript::RunState().replayMode);
    EXPECT_EQ(s_menus, (std::vector<bool>{true, false}));
}

TEST_F(SceneReplayRunTest, AFlagWithoutItsLabelIsTheLabelError) {
    try {
        SceneReplay::Replay(game.session, u"SC_NONE");
        ADD_FAILURE() << "no error was raised";
    } catch (const ExceptionHandleT& e) {
        EXPECT_EQ(e.Message(), u"ラベルが見つかりません。[SC_NONE]");
        EXPECT_EQ(e.Line(), 0);
    }
    EXPECT_FALSE(game.trace.Has("replay SC_NONE"));
    EXPECT_TRUE(s_menus.empty());
}

TEST_F(SceneReplayRunTest, QuittingInsideAReplayedSceneEndsTheGameAtOnce) {
    // The close question answered yes while the scene's page waits: the quit marker leaves
    // the replay and the screen that started it, as it leaves a game.
    game.frames.script = [this](int, test::FakePlatform&) {
        // The quit is raised on every frame once the scene's page has started waiting.
        if (game.trace.Has("wait")) {
            RaiseError(u"main", 295, ExceptionHandleT::kQuit, nullptr, u"Quit");
        }
    };
    try {
        SceneReplay::Replay(game.session, u"SC_A");
        ADD_FAILURE() << "the replay swallowed the quit";
    } catch (const ExceptionHandleT& e) {
        EXPECT_TRUE(e.IsQuit());
    }
    EXPECT_FALSE(game.trace.Has("replay-end 0"));
    // Even when left by the quit, replay mode is switched off and the menus are switched back on
    // and off again.
    EXPECT_FALSE(game.session.play.sceneReplay);
    EXPECT_EQ(s_menus, (std::vector<bool>{true, false}));
}

} // namespace
} // namespace velmor
