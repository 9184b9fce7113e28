#include "act/ActTask.h"
#include "dxdraw/DxScreenSurface32.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/DxSurface32.h"
#include "main/Game.h"
#include "misc/Error.h"
#include "misc/InputDevice.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "platform/Host.h"
#include "platform/headless/HeadlessPlatform.h"
#include "script/core/GameSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <stdexcept>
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
        m_platform = std::make_unique<HeadlessPlatform>(options, *script);
        SetPlatform(m_platform.get());
        GetInputDevice().Init();
        StartActPool();
        Game() = GameState();
        GetSettings() = SettingsRecord();
    }
    void TearDown() override {
        FreeActLevels();
        SetPlatform(nullptr);
    }
    std::unique_ptr<HeadlessPlatform> m_platform;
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
    Game().scriptRuns = 1;
    for (ScriptAbort request : {ScriptAbort::Title, ScriptAbort::Load, ScriptAbort::StepBack}) {
        Game().menuRequest = request;
        try {
            DoFrame();
            ADD_FAILURE() << "no exception for request " << static_cast<int>(request);
        } catch (const ScriptException& e) {
            EXPECT_EQ(e.Reason(), request);
        }
        EXPECT_EQ(Game().menuRequest, ScriptAbort::None);
        EXPECT_NO_THROW(DoFrame()); // the request was consumed
    }
}

TEST_F(MainLoopTest, AMenuRequestWhereNoScriptRunsIsDropped) {
    // Ctrl+Z passes even when greyed, so a step back can arrive during the brand logo.
    Start("");
    GameSession session;
    Game().session = &session;
    for (ScriptAbort request : {ScriptAbort::Title, ScriptAbort::Load, ScriptAbort::StepBack}) {
        Game().menuRequest = request;
        session.loadSlot = 4;
        EXPECT_NO_THROW(DoFrame());
        EXPECT_EQ(Game().menuRequest, ScriptAbort::None);
        EXPECT_EQ(session.loadSlot, -1);
    }
    Game().session = nullptr;
}

TEST_F(MainLoopTest, F12RaisesTheQuitMarker) {
    Start("frames 3\ndown F12\n");
    int frames = 0;
    try {
        for (; frames < 100; ++frames) {
            DoFrame();
        }
        ADD_FAILURE() << "F12 must raise";
    } catch (const ExceptionHandleT& e) {
        EXPECT_TRUE(e.IsQuit());
        EXPECT_EQ(e.Source(), u"main");
        EXPECT_EQ(e.Line(), 329);
        EXPECT_EQ(e.Message(), u"Quit");
    }
    EXPECT_EQ(frames, 3);
}

// The quit marker's line for a signal to end the program.
constexpr int32_t kLineQuitSignal = 337;

// Runs `frame` until it raises the quit marker of `line`; the number of frames that ran before
// (-1: none came within 100).
int FramesUntilQuit(const std::function<void()>& frame, int32_t line) {
    for (int frames = 0; frames < 100; ++frames) {
        try {
            frame();
        } catch (const ExceptionHandleT& e) {
            EXPECT_TRUE(e.IsQuit());
            EXPECT_EQ(e.Source(), u"main");
            EXPECT_EQ(e.Line(), line);
            return frames;
        }
    }
    return -1;
}

TEST_F(MainLoopTest, ASignalRaisesTheQuitMarkerAtTheNextFrame) {
    InstallQuitSignals();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        ClearQuitSignal();
        Start("");
        DoFrame();
        std::raise(signal);
        EXPECT_EQ(FramesUntilQuit(DoFrame, kLineQuitSignal), 0);
    }
    ClearQuitSignal();
}

// A window that never comes back to the front: the game waits in PumpMessages, which no
// frame of the game reaches, until a signal arrives at the third turn of the wait.
class InactivePlatform : public HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    bool IsActive() override { return false; }
    void WaitForEvents() override {
        if (++waits == 3) {
            std::raise(SIGTERM);
        }
        if (waits > 50) {
            throw std::runtime_error("the wait went on after the signal");
        }
    }
    int waits = 0;
};

TEST_F(MainLoopTest, ASignalEndsTheWaitOfAnInactiveWindow) {
    InstallQuitSignals();
    ClearQuitSignal();
    Start("");
    auto platform = std::make_unique<InactivePlatform>(HeadlessOptions{}, ReplayScript{});
    SetPlatform(platform.get());
    EXPECT_EQ(FramesUntilQuit(DoFrame, kLineQuitSignal), 0);
    EXPECT_EQ(platform->waits, 3);
    SetPlatform(m_platform.get());
    ClearQuitSignal();
}

TEST_F(MainLoopTest, ClosingAsksAndOnlyYesQuits) {
    Start("answer no\nanswer yes\n");
    m_platform->PollEvents(); // the replay queues the answers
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

TEST_F(MainLoopTest, DrawingSpeedSetsTheScreensFrameSkipping) {
    Start("");
    ASSERT_TRUE(CreateScreen(4));
    EXPECT_EQ(Game().screen->GetFrameSkip(), 3); // one picture in four
    DestroyScreen();

    // Automatic: the very first frame draws and its picture is timed; one that took no
    // time (the virtual clock stands still within a frame) lets every frame draw.
    GetSettings().skipFrame = 0;
    ASSERT_TRUE(CreateScreen(0));
    EXPECT_EQ(Game().screen->GetFrameSkip(), 0);
    ComPtr<DxDraw::DxSurface32> red = DxDraw::CreateSurface(32);
    ASSERT_TRUE(red->Create(2, 2));
    red->Fill(nullptr, 0xFF0000, 255);
    Game().screen->AddChild(std::make_unique<DxDraw::DxSprite>(red));
    DoFrame();
    EXPECT_EQ(m_platform->Frame()[2], 0xFF); // R of the pixel at (0, 0)
    EXPECT_EQ(Game().screen->GetFrameSkip(), 0);
    EXPECT_EQ(Game().screen->GetFrameSkipCount(), 0);
    DestroyScreen();
    EXPECT_EQ(Game().rootGroup, nullptr);
}

TEST_F(MainLoopTest, FramesArePresentedThroughThePlatform) {
    Start("");
    ASSERT_TRUE(CreateScreen(1));
    ComPtr<DxDraw::DxSurface32> red = DxDraw::CreateSurface(32);
    ASSERT_TRUE(red->Create(4, 2));
    red->Fill(nullptr, 0xFF0000, 255);
    auto* sprite = Game().screen->AddChild(std::make_unique<DxDraw::DxSprite>(red));
    sprite->SetPosition(10, 20);
    DoFrame();
    // The headless frame holds what was presented: B, G, R, T bytes.
    const std::vector<uint8_t>& frame = m_platform->Frame();
    auto pixel = [&](int x, int y) { return &frame[(static_cast<size_t>(y) * 800 + x) * 4]; };
    EXPECT_EQ(pixel(10, 20)[2], 0xFF);
    EXPECT_EQ(pixel(13, 21)[2], 0xFF);
    EXPECT_EQ(pixel(14, 21)[2], 0);
    DestroyScreen();
}

} // namespace
} // namespace velmor
