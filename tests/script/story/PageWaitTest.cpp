// The page wait: when skipping and auto mode carry a page on and when the player must
// click, what the click wait's buttons, the right click and Ctrl do, and that the wait
// leaves nothing behind when a menu request cuts it short.
#include "script/story/PageWait.h"
#include "../ScriptTestSupport.h"
#include "misc/Error.h"
#include "script/core/MenuCommands.h"
#include "script/story/GameScreen.h"
#include "script/story/MessageWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmor {
namespace {

constexpr int32_t kEndingPage = 4; // the page the wait ends
constexpr int32_t kNextPage = 5;   // the page that follows it

// Input from the frame the wait starts: `frame` counts from 1.
using Input = std::function<void(int frame, test::FakePlatform&)>;

Input ClickAt(std::vector<int> frames, int32_t x = 400, int32_t y = 300) {
    return [frames = std::move(frames), x, y](int f, test::FakePlatform& p) {
        p.input.mouseX = x;
        p.input.mouseY = y;
        bool down = false;
        for (int at : frames) {
            down = down || f == at;
        }
        p.SetKey(key::kMouseLeft, down);
    };
}

Input HoldCtrl() {
    return [](int, test::FakePlatform& p) { p.SetKey(key::kLeftCtrl, true); };
}

// The middle of button k of the window.
POINT ButtonCentre(int k) {
    const RECT r = MessageWindow::ButtonRect(k);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class PageWaitTest : public ::testing::Test {
protected:
    PageWaitTest() {
        screen->Window().ShowNow();
        TextScript::RunState().currentPage = kEndingPage;
    }

    // Runs the wait of a page with text on it; returns the frames it took.
    int Wait(const Input& input, bool marksPage = true) {
        game.session.play.textShown = true;
        game.trace.events.clear();
        game.frames.platform.input = RawInput{}; // nothing held from the last wait
        const int start = game.frames.frame;
        game.frames.script = [start, input](int f, test::FakePlatform& p) { input(f - start, p); };
        RunPageWait(game.session, *screen, kNextPage, marksPage);
        game.frames.script = nullptr;
        return game.frames.frame - start;
    }
    MessageWindow& Window() { return screen->Window(); }

    test::GameFixture game;
    std::unique_ptr<GameScreen> screen = std::make_unique<GameScreen>(game.session);
};

TEST_F(PageWaitTest, SkippingAndAutoModeCarryThePageOnOrStopForAClick) {
    const struct {
        const char* name;
        int skip;
        bool autoMode;
        uint8_t textSkip1;
        bool nextPageRead;
        int32_t autoWait; // the setting MessageSkip, in ms
        Input input;
        bool clickWait; // the player had to click
        int skipAfter;
        bool autoAfter;
        int frames; // without a click wait: 100 ms are 7 frames, the view's clearing 1 more
    } cases[] = {
        {"skip stops at an unread page", 1, false, 1, false, 600, ClickAt({30}), true, 0, false, 0},
        {"skip goes on at an unread page without TextSkip1", 1, false, 0, false, 600, ClickAt({}),
         false, 1, false, 8},
        {"skip goes on at a read page", 1, false, 1, true, 600, ClickAt({}), false, 1, false, 8},
        {"a click ends skipping", 1, false, 1, true, 600, ClickAt({3, 30}), true, 0, false, 0},
        {"Ctrl held skips on", 2, false, 1, true, 600, HoldCtrl(), false, 2, false, 9},
        {"Ctrl let go ends skipping", 2, false, 1, true, 600, ClickAt({30}), true, 0, false, 0},
        {"auto waits twice its setting", 0, true, 1, false, 600, ClickAt({}), false, 0, true,
         1200 / 16 + 1},
        {"auto at 0 waits 100 ms", 0, true, 1, false, 0, ClickAt({}), false, 0, true, 8},
        {"a left click ends auto mode", 0, true, 1, false, 600, ClickAt({10, 40}), true, 0, false,
         0},
        {"no mode: a click", 0, false, 1, true, 600, ClickAt({5}), true, 0, false, 0},
    };
    for (const auto& c : cases) {
        if (c.skip == 2) {
            // Ctrl held since the page before, where it became the skip key.
            game.frames.script = HoldCtrl();
            game.frames.Step(20);
        }
        GetSettings().textSkip1 = c.textSkip1;
        GetSettings().messageSkip = c.autoWait;
        game.session.play.skip = c.skip;
        game.session.play.autoMode = c.autoMode;
        game.session.records.readPages.Clear();
        if (c.nextPageRead) {
            game.session.records.readPages.Mark(kNextPage);
        }
        const int frames = Wait(c.input);
        EXPECT_EQ(game.trace.Has("wait"), c.clickWait) << c.name;
        EXPECT_EQ(game.session.play.skip, c.skipAfter) << c.name;
        EXPECT_EQ(game.session.play.autoMode, c.autoAfter) << c.name;
        if (!c.clickWait) {
            EXPECT_EQ(frames, c.frames) << c.name;
        }
        // The mode buttons show the modes the wait went on with.
        EXPECT_EQ(Window().GetButton(MessageWindow::kSkip)->Params().level,
                  c.skipAfter || (c.skip && !c.clickWait) ? MessageWindow::kButtonLit
                                                          : MessageWindow::kButtonIdle)
            << c.name;
        EXPECT_TRUE(game.session.records.readPages.IsRead(kEndingPage)) << c.name;
        EXPECT_FALSE(game.session.play.textShown) << c.name;
    }
}

TEST_F(PageWaitTest, APageWithoutTextNeitherWaitsNorClears) {
    Window().GetView()->PrintText(u"あ", 0xFFFFFF, 0);
    game.session.play.textShown = false;
    game.trace.events.clear();
    const int start = game.frames.frame;
    RunPageWait(game.session, *screen, kNextPage, true);
    EXPECT_EQ(game.frames.frame, start);
    EXPECT_FALSE(game.trace.Has("wait"));
    EXPECT_NE(Window().GetView()->GetCursor().x, 0); // the text is still there
}

TEST_F(PageWaitTest, TheModeButtonsStartSkippingAndAutoMode) {
    const POINT autoButton = ButtonCentre(MessageWindow::kAuto);
    Wait(ClickAt({5}, autoButton.x, autoButton.y));
    EXPECT_TRUE(game.session.play.autoMode);
    EXPECT_TRUE(game.trace.Has("auto on"));

    // The skip button is there only where skipping would go on: over an unread page with
    // TextSkip1 it is hidden, and a click on its place is no click on it.
    game.session.play.autoMode = false;
    const POINT skipButton = ButtonCentre(MessageWindow::kSkip);
    Wait([&](int f, test::FakePlatform& p) {
        ClickAt({5}, skipButton.x, skipButton.y)(f, p);
        if (f >= 30) {
            ClickAt({30})(f, p); // the wait goes on until a click elsewhere
        }
    });
    EXPECT_FALSE(Window().GetButton(MessageWindow::kSkip)->IsVisible());
    EXPECT_EQ(game.session.play.skip, 0);

    game.session.records.readPages.Mark(kNextPage);
    Wait(ClickAt({5}, skipButton.x, skipButton.y));
    EXPECT_TRUE(Window().GetButton(MessageWindow::kSkip)->IsVisible());
    EXPECT_EQ(game.session.play.skip, 1);
    EXPECT_TRUE(game.trace.Has("skip on"));
}

TEST_F(PageWaitTest, CtrlAtTheClickWaitSkipsAndTheButtonsLightUnderTheMouse) {
    const POINT history = ButtonCentre(MessageWindow::kHistory);
    bool litWhileWaiting = false;
    MessageWindow& window = Window();
    Wait([&](int f, test::FakePlatform& p) {
        p.input.mouseX = history.x;
        p.input.mouseY = history.y;
        litWhileWaiting =
            litWhileWaiting ||
            window.GetButton(MessageWindow::kHistory)->Params().level == MessageWindow::kButtonLit;
        p.SetKey(key::kLeftCtrl, f >= 10);
    });
    EXPECT_TRUE(litWhileWaiting);
    EXPECT_EQ(game.session.play.skip, 2);
    EXPECT_TRUE(game.trace.Has("skip on"));
}

TEST_F(PageWaitTest, ARightClickHidesTheWindowUntilTheNextClick) {
    std::vector<bool> visible;
    MessageWindow& window = Window();
    const int frames = Wait([&](int f, test::FakePlatform& p) {
        visible.push_back(window.IsVisible());
        p.SetKey(key::kMouseRight, f == 5);
        p.SetKey(key::kMouseLeft, f == 20 || f == 40);
    });
    ASSERT_GE(frames, 40);
    EXPECT_TRUE(visible[3]);
    EXPECT_FALSE(visible[10]); // hidden after the right click
    EXPECT_TRUE(visible[30]);  // back after the left click, and still waiting
    EXPECT_TRUE(window.IsVisible());
    EXPECT_EQ(game.trace.Count("wait"), 1);
}

TEST_F(PageWaitTest, TheQuickSaveButtonIsHiddenInASceneReplay) {
    game.session.play.sceneReplay = true;
    Wait(ClickAt({5}));
    EXPECT_FALSE(Window().GetButton(MessageWindow::kQuickSave)->IsVisible());
    game.session.play.sceneReplay = false;
    Wait(ClickAt({5}));
    EXPECT_TRUE(Window().GetButton(MessageWindow::kQuickSave)->IsVisible());
}

TEST_F(PageWaitTest, TheMenuOpensForTheWaitAndAnAbortLeavesNoIcon) {
    static std::vector<std::pair<bool, bool>> calls;
    calls.clear();
    game.session.hooks.pageWaitMenus = [](bool waiting, bool replay) {
        calls.emplace_back(waiting, replay);
    };
    const size_t children = Window().Children().size();
    EXPECT_THROW(Wait([](int f, test::FakePlatform&) {
                     if (f == 12) {
                         throw ScriptException(ScriptAbort::Load);
                     }
                 }),
                 ScriptException);
    EXPECT_EQ(Window().Children().size(), children);
    EXPECT_EQ(Window().GetWaitIcon(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::pair<bool, bool>>{{true, false}, {false, false}}));
}

// With the setting, one notch up at the click wait asks the window for a step back as Ctrl+Z
// does, and the page waits on for its answer; a notch down does nothing. (Without the setting
// the notch opens the backlog: the sample's replays show it.)
TEST_F(PageWaitTest, TheWheelTurnedUpStepsBackWhenTheSettingsSaySo) {
    std::vector<int> commands;
    game.session.hooks.menuCommand = [&commands](int command) { commands.push_back(command); };
    GetSettings().wheelStepBack = 1;
    for (int32_t wheel : {120, -120}) {
        commands.clear();
        Wait([wheel](int f, test::FakePlatform& p) {
            p.input.wheel = f == 5 ? wheel : 0;
            p.SetKey(key::kMouseLeft, f == 40);
        });
        EXPECT_EQ(commands, wheel > 0 ? std::vector<int>{cmd::kStepBack} : std::vector<int>{});
        EXPECT_EQ(game.trace.Count("wait"), 1);
    }
}

TEST_F(PageWaitTest, TheIconBlinksEvery200Milliseconds) {
    std::vector<bool> shown;
    MessageWindow& window = Window();
    Wait([&](int f, test::FakePlatform& p) {
        if (DxDraw::DxSprite* icon = window.GetWaitIcon()) {
            shown.push_back(icon->IsVisible());
        }
        p.SetKey(key::kMouseLeft, f == 60);
    });
    // 200 ms are 12.5 frames of 16 ms: shown first, hidden from the 13th frame, and so on.
    ASSERT_GE(shown.size(), 40u);
    EXPECT_TRUE(shown[1]);
    EXPECT_FALSE(shown[15]);
    EXPECT_TRUE(shown[28]);
}

} // namespace
} // namespace velmor
