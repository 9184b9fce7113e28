#include "act/Wait.h"
#include "FakePlatform.h"
#include "misc/Error.h"
#include "misc/InputDevice.h"
#include "misc/InputState.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmor {
namespace {

using test::FakePlatform;

// The fake frame step: numbers the frame, lets the test set that frame's keys and
// clock, then samples the input record as DoFrame does.
int g_frame = 0;
uint32_t g_frameMs = 16;
std::function<void(int frame, FakePlatform&)> g_script;
FakePlatform* g_platform = nullptr;

void FakeDoFrame() {
    ++g_frame;
    g_platform->ms += g_frameMs;
    if (g_script) {
        g_script(g_frame, *g_platform);
    }
    SampleInput(GetInputState());
}

// Holds `k` down during frames [from, to].
std::function<void(int, FakePlatform&)> Hold(int k, int from, int to) {
    return [=](int frame, FakePlatform& p) { p.SetKey(k, frame >= from && frame <= to); };
}

class WaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_platform = &m_scoped.platform;
        g_frame = 0;
        g_frameMs = 16;
        g_script = nullptr;
        m_scoped.platform.input = RawInput{};
        GetInputDevice().Init();
        GetInputState() = InputState{};
        SetDoFrameHook(FakeDoFrame);
    }
    void TearDown() override {
        SetDoFrameHook(nullptr);
        g_script = nullptr;
    }

    test::ScopedFakePlatform m_scoped;
};

TEST_F(WaitTest, CountedWaitRunsAllFramesWithoutInput) {
    EXPECT_EQ(WaitFrames(30, 1), 0);
    EXPECT_EQ(g_frame, 30);
}

TEST_F(WaitTest, CountedWaitEndsOnItsModesBits) {
    struct Case {
        int mode;
        int key;
        int result;
        int frames;
    };
    // A click in frame 10 (held through frame 12), or a Ctrl key held from frame 10, which is
    // the skip key a quarter of a second later, in frame 26.
    const Case cases[] = {
        {1, key::kMouseLeft, 0x1000, 10},  {3, key::kEnter, 0x10, 10},
        {0, key::kMouseLeft, 0, 30},       {2, key::kMouseLeft, 0, 30},
        {2, key::kLeftCtrl, 0x10000, 26},  {1, key::kLeftCtrl, 0, 30},
        {2, key::kMouseRight, 0x2000, 10}, // the right button is also a skip key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " key " << c.key);
        SetUp();
        g_script = Hold(c.key, 10, c.key == key::kLeftCtrl ? 30 : 12);
        EXPECT_EQ(WaitFrames(30, c.mode), c.result);
        EXPECT_EQ(g_frame, c.frames);
    }
}

TEST_F(WaitTest, ClickWaitWaitsForTheRelease) {
    g_script = Hold(key::kMouseLeft, 3, 7);
    EXPECT_EQ(WaitFrames(0, 1), 0x1000);
    EXPECT_EQ(g_frame, 8);

    SetUp();
    g_script = Hold(key::kMouseLeft, 3, 7);
    EXPECT_EQ(WaitFrames(0, 0), 0x1000); // mode 0: no release wait
    EXPECT_EQ(g_frame, 3);
}

TEST_F(WaitTest, SkipOnlyWaitIgnoresClicks) {
    g_script = [](int frame, FakePlatform& p) {
        p.SetKey(key::kMouseLeft, frame == 2);
        p.SetKey(key::kRightCtrl, frame >= 5);
    };
    EXPECT_EQ(WaitTime(0, 2), 0x20000);
    EXPECT_EQ(g_frame, 21); // Ctrl is the skip key a quarter of a second after it went down
}

TEST_F(WaitTest, PressesDuringTheWaitAreKeptForTheCaller) {
    g_script = [](int frame, FakePlatform& p) {
        p.SetKey(key::kEnter, frame == 2);
        p.SetKey(key::kUp, frame == 4);
    };
    EXPECT_EQ(WaitFrames(6, 0), 0);
    EXPECT_EQ(GetInputState().pressed, kConfirmBit | kUpBit);
    EXPECT_EQ(GetInputState().held, 0u);

    SetUp();
    g_script = [](int frame, FakePlatform& p) {
        p.SetKey(key::kDown, frame == 1);
        p.SetKey(key::kMouseLeft, frame == 3);
    };
    EXPECT_EQ(WaitTime(1000, 1), 0x1000);
    EXPECT_EQ(GetInputState().pressed, kDownBit | kLeftButtonBit);
}

TEST_F(WaitTest, TimedWaitCountsAcrossAClockWrap) {
    for (uint32_t start : {0u, 0xFFFFFFF0u, 0xFFFFFF90u}) {
        SCOPED_TRACE(start);
        SetUp();
        m_scoped.platform.ms = start;
        EXPECT_EQ(WaitTime(100, 1), 0);
        EXPECT_EQ(g_frame, 7); // 6 frames are 96 ms, 7 are 112 ms
    }
    uint32_t timer = 0;
    m_scoped.platform.ms = 0xFFFFFFFBu;
    StartTimer(timer);
    m_scoped.platform.ms = 4;
    EXPECT_FALSE(TimerElapsed(timer, 10));
    m_scoped.platform.ms = 5;
    EXPECT_TRUE(TimerElapsed(timer, 10));
}

TEST_F(WaitTest, WaitClickWaitsUntilEveryKeyIsLetGo) {
    g_script = [](int frame, FakePlatform& p) {
        p.SetKey(key::kLeftCtrl, frame >= 1 && frame <= 25); // held, the skip key from 17
        p.SetKey(key::kMouseRight, frame >= 20 && frame <= 21);
    };
    EXPECT_EQ(WaitClick(), 0x2000);
    EXPECT_EQ(g_frame, 26);
}

TEST_F(WaitTest, NoFrameStepRaisesInsteadOfHanging) {
    SetDoFrameHook(nullptr);
    EXPECT_THROW(WaitFrames(0, 1), ExceptionHandleT);
}

TEST_F(WaitTest, ErrorsOfTheFrameStepPassThrough) {
    SetDoFrameHook([] { throw ScriptException(ScriptAbort::Title); });
    EXPECT_THROW(WaitTime(500, 3), ScriptException);
}

} // namespace
} // namespace velmor
