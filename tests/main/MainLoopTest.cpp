#include "act/ActTask.h"
#include "main/Game.h"
#include "misc/Error.h"
#include "misc/InputState.h"
#include "platform/InputDevice.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velmor {
namespace {

class MainLoopTest : public ::testing::Test {
protected:
    void Start(const std::string& replay) {
        std::string error;
        auto script = ParseReplay(replay, error);
        ASSERT_TRUE(script) << error;
        HeadlessOptions options;
        options.quitAtEnd = false;
        platform_ = std::make_unique<HeadlessPlatform>(options, *script);
        SetPlatform(platform_.get());
        GetInputDevice().Init();
        StartActPool();
        Game() = GameState();
    }
    void TearDown() override {
        FreeActLevels();
        SetPlatform(nullptr);
    }
    std::unique_ptr<HeadlessPlatform> platform_;
};

std::vector<int> g_levelsRun;

int RecordLevel(ActTask* task, int message, ActTask*, void*) {
    if (message == kActRun) {
        g_levelsRun.push_back(static_cast<int>(reinterpret_cast<intptr_t>(task->data)));
    }
    return 0;
}

TEST_F(MainLoopTest, DoFrameRunsEveryTaskLevelOnceInOrder) {
    Start("");
    for (int level = 15; level >= 0; --level) {
        AttachAct(level, MakeAct(RecordLevel, reinterpret_cast<void*>(intptr_t{level})));
    }
    g_levelsRun.clear();
    DoFrame();
    std::vector<int> expected;
    for (int level = 0; level < 16; ++level) {
        expected.push_back(level);
    }
    EXPECT_EQ(g_levelsRun, expected);
}

TEST_F(MainLoopTest, MenuRequestsBecomeScriptExceptionsOnTheNextFrame) {
    Start("");
    const std::pair<MenuRequest, int> cases[] = {
        {MenuRequest::Title, ScriptException::kTitle},
        {MenuRequest::Load, ScriptException::kLoad},
        {MenuRequest::StepBack, ScriptException::kStepBack},
    };
    for (auto [request, code] : cases) {
        Game().menuRequest = request;
        try {
            DoFrame();
            ADD_FAILURE() << "no exception for request " << static_cast<int>(request);
        } catch (const ScriptException& e) {
            EXPECT_EQ(e.Code(), code);
        }
        EXPECT_EQ(Game().menuRequest, MenuRequest::None);
        EXPECT_NO_THROW(DoFrame()); // the request was consumed
    }
}

TEST_F(MainLoopTest, F12RaisesTheQuitMarker) {
    Start("frames 3\ndown F12\n");
    int frames = 0;
    try {
        for (; frames < 100; ++frames) {
            DoFrame();
        }
    } catch (const ExceptionHandleT& e) {
        EXPECT_TRUE(e.IsQuit());
        EXPECT_EQ(e.Source(), u"main");
        EXPECT_EQ(e.Line(), 329);
        EXPECT_EQ(e.Message(), u"Quit");
    }
    EXPECT_EQ(frames, 3);
}

TEST_F(MainLoopTest, ClosingAsksAndOnlyYesQuits) {
    Start("answer no\nanswer yes\n");
    platform_->BeginFrame(); // the replay queues the answers
    HandleWindowMessage({WindowMessage::Kind::Close, 0, 0});
    EXPECT_FALSE(Game().quit);
    HandleWindowMessage({WindowMessage::Kind::Close, 0, 0});
    EXPECT_TRUE(Game().quit);
    // An unanswered box takes its default button, which is "no".
    Game().quit = false;
    HandleWindowMessage({WindowMessage::Kind::Close, 0, 0});
    EXPECT_FALSE(Game().quit);
}

TEST_F(MainLoopTest, QuitFlagEndsTheGameAfterTheNextDispatchedMessage) {
    Start("type a\n");
    Game().quit = true;
    try {
        DoFrame();
        ADD_FAILURE() << "no quit";
    } catch (const ExceptionHandleT& e) {
        EXPECT_TRUE(e.IsQuit());
        EXPECT_EQ(e.Line(), 295);
    }
}

TEST_F(MainLoopTest, TypedCharactersReachTheInputRecord) {
    Start("type あ\n");
    DoFrame();
    EXPECT_EQ(GetInputState().character, u'あ');
    EXPECT_TRUE(GetInputState().held & kTypedBit);
    DoFrame();
    EXPECT_FALSE(GetInputState().held & kTypedBit);
}

TEST_F(MainLoopTest, AutomaticDrawingSpeedKeepsCountingWhenNothingTakesTime) {
    Start("");
    Game().drawingSpeed = 0;
    Game().frameSkip = {1, 1};
    DoFrame(); // counter 1 -> 0
    EXPECT_EQ(Game().frameSkip.counter, 0);
    DoFrame(); // draws, reloads; the picture took 0 ms, so both become 0
    EXPECT_EQ(Game().frameSkip.counter, 0);
    EXPECT_EQ(Game().frameSkip.reload, 0);
}

} // namespace
} // namespace velmor
