/*
 * Drives the main window's menu commands through a headless platform that keeps every trace line,
 * and checks the check marks, settings, screen state and abort requests each command leaves
 * behind. Each test calls Start, which parses a replay script, installs a TracedPlatform as the
 * process-wide platform, resets input, the act pool, the game state and the settings, builds the
 * main menu and opens the window. TearDown undoes the screen, the act levels and the platform.
 * Commands are either run directly with RunCommand or listed in the replay and picked up by
 * DoFrame, whose requests come out as ScriptException reasons. Trace lines begin with F and the
 * frame number, as in F1 and F2, and are compared exactly.
 */
#include "TracedPlatform.h"
#include "act/ActTask.h"
#include "dxdraw/DxScreenSurface32.h"
#include "main/Game.h"
#include "misc/Error.h"
#include "misc/InputDevice.h"
#include "misc/Settings.h"
#include "platform/headless/HeadlessPlatform.h"
#include "script/core/GameSession.h"

#include <gtest/gtest.h>

#include <memory>

namespace velmor {
namespace {

class WindowCommandsTest : public ::testing::Test {
protected:
    // The replay defaults to empty text, a script with no events; a parse failure ends the test
    // with the parser's message.
    void Start(const std::string& replay = "") {
        std::string error;
        auto script = ParseReplay(replay, error);
        ASSERT_TRUE(script) << error;
        HeadlessOptions options;
        options.quitAtEnd = false;
        m_platform = std::make_unique<TracedPlatform>(options, *script);
        // The platform becomes the global one before input or windows are touched; the unique_ptr
        // keeps ownership, and TearDown clears the global pointer before the fixture destroys the
        // platform.
        SetPlatform(m_platform.get());
        GetInputDevice().Init();
        StartActPool();
        // Game state and settings are process-wide, so each Start resets them; otherwise a check
        // mark or value left by an earlier test or case would carry into the next.
        Game() = GameState();
        Game().scriptRuns = 1; // the menu's requests act on a running script
        GetSettings() = SettingsRecord();
        // The window is given the address of Game().menu, so the checks and greying it applies
        // land on the same menu that Checked reads.
        Game().menu = MakeMainMenu(1);
        ASSERT_TRUE(
            m_platform->CreateMainWindow(u"c", 800, 600, &Game().menu, &MainAccelerators()));
    }
    // StepBackAsksWhereThereIsAPageToGoBackTo also calls this by hand at the end of each case,
    // because it calls Start once per case.
    void TearDown() override {
        DestroyScreen();
        FreeActLevels();
        SetPlatform(nullptr);
    }
    // Find's result is dereferenced unchecked, so the command must name an item of the main menu.
    bool Checked(int command) { return Game().menu.Find(command)->checked; }
    // The request the next frame raises: None for none.
    ScriptAbort NextFrameRequest() {
        try {
            DoFrame();
        } catch (const ScriptException& e) {
            return e.Reason();
        }
        return ScriptAbort::None;
    }
    std::unique_ptr<TracedPlatform> m_platform;
};

TEST_F(WindowCommandsTest, DrawingSpeedChecksItsItemAndSetsTheScreensFrameSkipping) {
    Start();
    ASSERT_TRUE(CreateScreen(1));
    // Each case pairs a command with the drawing speed stored in the settings and the frame skip
    // set on the screen, which is the speed minus one, except speed 0, which skips nothing; 40008
    // stores 16 and sets 15.
    struct Case {
        int command, speed, skip;
    } cases[] = {{40008, 16, 15}, {40005, 2, 1}, {40006, 4, 3},
                 {40007, 8, 7},   {40009, 0, 0}, {40004, 1, 0}};
    for (const Case& c : cases) {
        RunCommand(c.command);
        // Commands 40004 to 40009 are one group: after each command only the chosen item is
        // checked.
        for (int id = 40004; id <= 40009; ++id) {
            EXPECT_EQ(Checked(id), id == c.command) << c.command << " " << id;
        }
        EXPECT_EQ(GetSettings().skipFrame, c.speed); // written back at the end
        EXPECT_EQ(Game().screen->GetFrameSkip(), c.skip);
        // The countdown restarts at the new skip value instead of keeping the old count.
        EXPECT_EQ(Game().screen->GetFrameSkipCount(), c.skip);
    }
    // "１６倍速": one picture in 16 frames.
    RunCommand(40008);
    // Counts frames whose countdown was 0 on entry, the frames that present a picture: with skip
    // 15 the count runs 15 down to 0 and starts again, so 32 frames present twice.
    int presented = 0;
    for (int i = 0; i < 32; ++i) {
        int before = Game().screen->GetFrameSkipCount();
        DoFrame();
        presented += before == 0;
    }
    EXPECT_EQ(presented, 2);

    // Without a screen only the check mark moves.
    DestroyScreen();
    // With the screen gone the check mark still moves, but skipFrame keeps 16, the value from the
    // last command run while the screen existed.
    RunCommand(40005);
    EXPECT_TRUE(Checked(40005));
    EXPECT_EQ(GetSettings().skipFrame, 16);
}

TEST_F(WindowCommandsTest, MessageSpeedsCheckTheirGroupAndSetTheIndicesAndSettings) {
    Start();
    struct Case {
        int command, textIndex, autoIndex, wait, skip;
    } cases[] = {
        {40017, 3, 3, 400, 600}, {40018, 2, 3, 200, 600}, {40019, 1, 3, 50, 600},
        {40020, 0, 3, 0, 600},   {40021, 0, 0, 0, 0},     {40022, 0, 4, 0, 1000},
        {40023, 0, 3, 0, 600},   {40024, 0, 2, 0, 100},   {40025, 0, 1, 0, 1},
    };
    // Settings carry over from case to case, so after 40020 the wait stays 0 through the skip
    // commands, and the skip keeps 600 until 40021 sets it to 0; the Index functions map stored
    // values back to menu positions, e.g. 200 to 2.
    for (const Case& c : cases) {
        RunCommand(c.command);
        EXPECT_EQ(MessageWaitIndex(GetSettings().messageWait), c.textIndex) << c.command;
        EXPECT_EQ(MessageSkipIndex(GetSettings().messageSkip), c.autoIndex) << c.command;
        EXPECT_EQ(GetSettings().messageWait, c.wait) << c.command;
        EXPECT_EQ(GetSettings().messageSkip, c.skip) << c.command;
        // The text-wait group is 40017 to 40020, the automatic-skip group 40022 to 40025; four
        // items are checked for either.
        int group = c.command <= 40020 ? 40017 : 40022;
        for (int id = group; id < group + 4; ++id) {
            // 40021 has no item: choosing it clears every check of its group.
            bool mine = c.command <= 40020 ? c.command >= 40017 : c.command >= 40021;
            // An item counts as checked only when it is the command just run, so after 40021 all
            // four of 40022 to 40025 are unchecked.
            EXPECT_EQ(Checked(id), mine && id == c.command) << c.command << " " << id;
        }
    }
}

// Ctrl+Z is an accelerator: it reaches the window although its item is greyed. Where the run
// has a page before the one that plays it asks (unless the settings say not to), and only yes
// steps back on the next frame; at the first page it is passed over without a question.
TEST_F(WindowCommandsTest, StepBackAsksWhereThereIsAPageToGoBackTo) {
    // Each case gives the number of pages, the stepBackAsk setting and the replayed answer, and
    // expects the frame's request and the exact trace.
    const struct {
        const char* what;
        int pages;
        uint8_t ask;
        const char* answer;
        ScriptAbort request;
        std::vector<std::string> lines;
    } cases[] = {
        {"first page",
         1,
         1,
         "yes",
         ScriptAbort::None,
         {"F1 menu 40012", "F1 debug Step back: there is no page before this one"}},
        {"no",
         2,
         1,
         "no",
         ScriptAbort::None,
         {"F1 menu 40012", "F1 msgbox \"シナリオを少し戻ります。よろしいですか？\" -> no"}},
        {"yes",
         2,
         1,
         "yes",
         ScriptAbort::StepBack,
         {"F1 menu 40012", "F1 msgbox \"シナリオを少し戻ります。よろしいですか？\" -> yes"}},
        {"without the question", 2, 0, "no", ScriptAbort::StepBack, {"F1 menu 40012"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The answer is listed ahead of the command it answers; Start runs once per case and the
        // TearDown call at the end of the loop body undoes it before the next.
        Start(std::string("answer ") + c.answer + "\nmenu 40012\n");
        // The script menus are greyed, yet the trace shows the command without the greyed mark
        // that 40003 gets in the title test.
        GreyScriptMenus(Game().menu);
        GetSettings().stepBackAsk = c.ask;
        GameSession session;
        // Each page is started and shows text, so pages counts the pages the run has; with one
        // there is none before it.
        for (int page = 0; page < c.pages; ++page) {
            session.pages.PageStarts(PageSnapshot{});
            session.pages.ShowsText();
        }
        // The session is local to the loop body, so it is detached before it goes out of scope.
        Game().session = &session;
        EXPECT_EQ(NextFrameRequest(), c.request);
        EXPECT_EQ(m_platform->lines, c.lines);
        Game().session = nullptr;
        TearDown();
    }
}

TEST_F(WindowCommandsTest, ReturnToTitleIsRequestedOnlyFromAnEnabledItem) {
    // The same command twice, one frame apart: the first while greyed, the second after
    // EnableTitleMenus.
    Start("menu 40003\nframes 1\nmenu 40003\n");
    GreyScriptMenus(Game().menu);
    // A greyed item's command is traced as greyed and raises no request.
    EXPECT_EQ(NextFrameRequest(), ScriptAbort::None);
    EnableTitleMenus(Game().menu);
    EXPECT_EQ(NextFrameRequest(), ScriptAbort::Title);
    EXPECT_EQ(m_platform->lines,
              (std::vector<std::string>{"F1 menu 40003 greyed", "F2 menu 40003"}));
}

TEST_F(WindowCommandsTest, ExitAsksTheCloseQuestion) {
    Start("answer yes\nmenu 40000\n");
    // Answering yes to the close question ends the frame with an ExceptionHandleT that reports a
    // quit, not with a ScriptException.
    try {
        DoFrame();
        ADD_FAILURE() << "no quit";
    } catch (const ExceptionHandleT& e) {
        EXPECT_TRUE(e.IsQuit());
    }
    EXPECT_EQ(m_platform->lines.back(), "F1 msgbox \"終了してもよろしいですか？\" -> yes");
}

TEST_F(WindowCommandsTest, AltEnterTogglesFullScreen) {
    Start("menu 40001\nframes 1\nmenu 40001\n");
    DoFrame();
    EXPECT_TRUE(m_platform->IsFullScreen());
    DoFrame();
    EXPECT_FALSE(m_platform->IsFullScreen());
    // Each toggle traces the menu command and then the new full-screen state, both under the frame
    // that ran them.
    EXPECT_EQ(m_platform->lines, (std::vector<std::string>{"F1 menu 40001", "F1 fullscreen on",
                                                           "F2 menu 40001", "F2 fullscreen off"}));
}

// The items of "画面表示" change the window's scaling and the settings that remember it,
// each group checking its own item; the mode keeps the filter and the other way round.
TEST_F(WindowCommandsTest, ScalingItemsSetTheWindowAndTheSettingsAndCheckTheirItems) {
    Start();
    struct Case {
        int command;
        ScaleMode mode;
        ScaleFilter filter;
    } cases[] = {{40040, ScaleMode::Integer, ScaleFilter::Sharp},
                 {40043, ScaleMode::Integer, ScaleFilter::Nearest},
                 {40042, ScaleMode::Stretch, ScaleFilter::Nearest},
                 {40044, ScaleMode::Stretch, ScaleFilter::Linear},
                 {40041, ScaleMode::Fit, ScaleFilter::Linear}};
    // Cases run in order on one window, so each command changes only its own group: 40043 after
    // 40040 keeps Integer and turns Sharp into Nearest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        RunCommand(c.command);
        EXPECT_EQ(m_platform->GetWindowSetup().mode, c.mode);
        EXPECT_EQ(m_platform->GetWindowSetup().filter, c.filter);
        // The settings hold the same window setup, so a later save writes back the scaling just
        // chosen.
        EXPECT_EQ(GetSettings().window, m_platform->GetWindowSetup());
        for (int id = 40040; id <= 40045; ++id) {
            // The checked item of each group is its first command plus the enum's integer value,
            // e.g. Linear is 40044, one past 40043 for Nearest.
            const bool mode = id == 40040 + static_cast<int>(c.mode);
            const bool filter = id == 40043 + static_cast<int>(c.filter);
            EXPECT_EQ(Checked(id), mode || filter) << id;
        }
    }
    // 40047 flips muteInBackground between 1 and 0 and its check mark with it.
    RunCommand(40047);
    EXPECT_EQ(GetSettings().muteInBackground, 1);
    EXPECT_TRUE(Checked(40047));
    RunCommand(40047);
    EXPECT_EQ(GetSettings().muteInBackground, 0);
    EXPECT_FALSE(Checked(40047));
}

TEST_F(WindowCommandsTest, F10LoadWithoutAChosenSlotAndUnlistedCommandsChangeNothing) {
    Start();
    // The menu's version is recorded so that any check or greying change by these commands would
    // show as a new version.
    uint64_t version = Game().menu.Version();
    // None of these, including 1, which is not a menu item, may raise a request, set quit, open a
    // box or change the menu.
    for (int command : {40002, 40011, 40010, 40014, 40026, 40032, 1}) {
        RunCommand(command);
        EXPECT_EQ(Game().menuRequest, ScriptAbort::None) << command;
        EXPECT_FALSE(Game().quit) << command;
    }
    EXPECT_EQ(Game().menu.Version(), version);
    EXPECT_FALSE(m_platform->IsFullScreen());
    EXPECT_EQ(m_platform->lines, std::vector<std::string>{}); // no box was shown
}

} // namespace
} // namespace velmor
