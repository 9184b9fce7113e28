#include "misc/InputState.h"
#include "../act/FakePlatform.h"
#include "misc/InputDevice.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmor {
namespace {

class InputStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        GetInputDevice().Init();
        m_state = InputState{};
        SampleInput(m_state); // forget a typed note left by another test
        m_state = InputState{};
        platform().input.mouseX = 100;
        platform().input.mouseY = 100;
    }
    test::FakePlatform& platform() { return m_scoped.platform; }
    // One frame: the clock moves on by a repeat interval, then the record is sampled.
    void Sample() {
        platform().counter += 17;
        platform().ms += 17;
        SampleInput(m_state);
    }
    // Frames for as long as Ctrl must be held alone to skip (250 ms), and one more.
    void SampleWhileCtrlBecomesTheSkipKey() {
        for (int i = 0; i < 16; ++i) {
            Sample();
        }
    }

    test::ScopedFakePlatform m_scoped;
    InputState m_state;
};

TEST_F(InputStateTest, EveryTableKeySetsItsBit) {
    struct Case {
        int key;
        uint32_t bit;
    };
    const Case cases[] = {
        {256, 0x1000},
        {257, 0x2000},
        {258, 0x4000},
        {0xC8, 0x1},
        {0x48, 0x1},
        {0xD0, 0x2},
        {0x50, 0x2},
        {0xCB, 0x4},
        {0x4B, 0x4},
        {0xCD, 0x8},
        {0x4D, 0x8},
        {0x9C, 0x10},
        {0x1C, 0x10},
        {0x01, 0x20},
        {0x52, 0x20},
        {0x4F, 0x40},
        {0x51, 0x80},
        {0x47, 0x10000},
        {0x1D, 0x10000},
        {0x49, 0x20000},
        {0x9D, 0x20000},
        {0x58, 0x10000000},
        {0x39, 0x10},
        {0x0F, 0x100},
        // A controller: d-pad and left stick as the cursor keys, A, B, the right shoulder as
        // Ctrl, X auto, Y backlog, Back quick save, the left shoulder a step back.
        {259 + 11, 0x1},
        {259 + 12, 0x2},
        {259 + 13, 0x4},
        {259 + 14, 0x8},
        {274, 0x1},
        {275, 0x2},
        {276, 0x4},
        {277, 0x8},
        {259, 0x10},
        {260, 0x20},
        {259 + 10, 0x10000},
        {261, 0x200},
        {262, 0x400},
        {263, 0x800},
        {259 + 9, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        platform().SetKey(c.key, true);
        Sample();
        if (c.bit & (kLeftCtrlBit | kRightCtrlBit)) {
            SampleWhileCtrlBecomesTheSkipKey(); // it takes a moment (below)
        } else {
            EXPECT_EQ(m_state.pressed, c.bit);
            EXPECT_EQ(m_state.repeated, c.bit);
        }
        EXPECT_EQ(m_state.held, c.bit);
        platform().SetKey(c.key, false);
        Sample();
        EXPECT_EQ(m_state.held, 0u);
        EXPECT_EQ(m_state.released, c.bit);
    }
    platform().SetKey(0x1F, true);    // S is not in the table
    platform().SetKey(259 + 6, true); // nor the controller's Start, which opens the menu bar
    Sample();
    EXPECT_EQ(m_state.held, 0u);
}

TEST_F(InputStateTest, HeldKeyIsPressedOnlyInItsFirstSample) {
    platform().SetKey(key::kEnter, true);
    for (int i = 0; i < 4; ++i) {
        Sample();
        EXPECT_EQ(m_state.held, kConfirmBit);
        EXPECT_EQ(m_state.pressed, i == 0 ? kConfirmBit : 0u);
    }
}

// Ctrl alone, held for a moment, is the skip key; held for Ctrl+Z (the Z seen with it, or the
// command the accelerator sent) it is no skip key until it is let go, however long it stays.
TEST_F(InputStateTest, CtrlIsTheSkipKeyOnlyWhenHeldAloneForAMoment) {
    enum class With { Nothing, Key, Command };
    for (With with : {With::Nothing, With::Key, With::Command}) {
        SCOPED_TRACE(int(with));
        platform().SetKey(key::kLeftCtrl, true);
        Sample();
        EXPECT_EQ(m_state.held, 0u); // not yet: Z may follow
        if (with == With::Key) {
            platform().SetKey(0x2C, true); // Z
            Sample();
            platform().SetKey(0x2C, false);
        } else if (with == With::Command) {
            NoteMenuCommand();
        }
        uint32_t pressed = 0;
        for (int i = 0; i < 30; ++i) {
            Sample();
            pressed |= m_state.pressed;
        }
        const uint32_t skip = with == With::Nothing ? kLeftCtrlBit : 0u;
        EXPECT_EQ(m_state.held, skip);
        EXPECT_EQ(pressed, skip);
        platform().SetKey(key::kLeftCtrl, false);
        Sample();
        EXPECT_EQ(m_state.released, skip);
    }
    // Let go, Ctrl held alone skips again.
    platform().SetKey(key::kLeftCtrl, true);
    SampleWhileCtrlBecomesTheSkipKey();
    EXPECT_EQ(m_state.held, kLeftCtrlBit);
}

TEST_F(InputStateTest, ButtonsOutsideTheClientAreaAreNotTheGames) {
    platform().SetKey(key::kMouseLeft, true);
    Sample();
    EXPECT_EQ(m_state.held, kLeftButtonBit);
    EXPECT_EQ(m_state.mouseX, 100);

    // The cursor leaves with the button down, then lets it go outside.
    platform().input.mouseX = 800;
    platform().SetKey(key::kEnter, true);
    Sample();
    EXPECT_EQ(m_state.held, kConfirmBit);
    EXPECT_EQ(m_state.mouseX, 100); // the last position inside is kept
    platform().SetKey(key::kMouseLeft, false);
    Sample();
    EXPECT_EQ(m_state.released, kLeftButtonBit);

    // A click outside is neither held nor pressed.
    platform().input.mouseX = -1;
    platform().input.mouseY = 50;
    platform().SetKey(key::kMouseRight, true);
    Sample();
    EXPECT_EQ(m_state.held & kMouseBits, 0u);
    EXPECT_EQ(m_state.pressed & kMouseBits, 0u);
    EXPECT_EQ(m_state.repeated & kMouseBits, 0u);
    EXPECT_EQ(m_state.mouseY, 100);

    platform().input.mouseX = 799;
    platform().input.mouseY = 599;
    Sample();
    EXPECT_EQ(m_state.held, kConfirmBit | kRightButtonBit);
    EXPECT_EQ(m_state.mouseX, 799);
    EXPECT_EQ(m_state.mouseY, 599);
}

TEST_F(InputStateTest, TypedCharacterMarksTheNextSampleOnly) {
    NoteCharacter(u'あ', 0x1E0001);
    SampleInput(GetInputState());
    EXPECT_EQ(GetInputState().held, kTypedBit);
    EXPECT_EQ(GetInputState().character, u'あ');
    EXPECT_EQ(GetInputState().characterData, 0x1E0001);
    SampleInput(GetInputState());
    EXPECT_EQ(GetInputState().held, 0u);
    EXPECT_EQ(GetInputState().character, u'あ'); // sampling keeps it
}

TEST_F(InputStateTest, WheelIsReportedForOneSample) {
    platform().input.wheel = -240;
    Sample();
    EXPECT_EQ(m_state.wheel, -240);
    Sample();
    EXPECT_EQ(m_state.wheel, 0);
}

TEST_F(InputStateTest, HeldKeyRepeatsOnSteps1And17ThenEvery4th) {
    platform().SetKey(key::kDown, true);
    std::vector<int> steps;
    for (int step = 1; step <= 25; ++step) {
        Sample();
        if (m_state.repeated & kDownBit) {
            steps.push_back(step);
        }
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 17, 21, 25}));
    // Released, it starts over.
    platform().SetKey(key::kDown, false);
    Sample();
    platform().SetKey(key::kDown, true);
    Sample();
    EXPECT_EQ(m_state.repeated, kDownBit);
}

class InputDeviceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_device.Init(0.02)); } // 20 ms between repeat steps
    test::FakePlatform& platform() { return m_scoped.platform; }

    test::ScopedFakePlatform m_scoped;
    InputDevice m_device;
};

TEST_F(InputDeviceTest, RepeatStepsAtMostOncePerInterval) {
    platform().SetKey(key::kUp, true);
    // Polls 10 ms apart: a step every second poll; in between no key repeats.
    std::vector<int> repeats;
    for (int poll = 1; poll <= 40; ++poll) {
        m_device.Update();
        if (m_device.IsRepeat(key::kUp)) {
            repeats.push_back(poll);
        }
        platform().counter += 10;
    }
    // Steps fall on polls 1, 3, 5 ...: step 1 is poll 1, step 17 poll 33, step 21 poll 41.
    EXPECT_EQ(repeats, (std::vector<int>{1, 33}));
}

TEST_F(InputDeviceTest, PressAndReleaseLastOnePollEach) {
    platform().SetKey(key::kMouseLeft, true);
    m_device.Update();
    EXPECT_TRUE(m_device.IsDown(256));
    EXPECT_TRUE(m_device.IsPressed(256));
    EXPECT_FALSE(m_device.IsReleased(256));
    platform().SetKey(key::kMouseLeft, false);
    m_device.Update();
    EXPECT_FALSE(m_device.IsDown(256));
    EXPECT_FALSE(m_device.IsPressed(256));
    EXPECT_TRUE(m_device.IsReleased(256));
    m_device.Update();
    EXPECT_FALSE(m_device.IsReleased(256));
    for (int k : {-1, 259, 264, 100000}) {
        EXPECT_FALSE(m_device.IsDown(k));
    }
}

TEST_F(InputDeviceTest, ReacquireForgetsHeldKeys) {
    platform().SetKey(key::kEscape, true);
    platform().input.mouseX = 12;
    m_device.Update();
    m_device.Reacquire();
    EXPECT_FALSE(m_device.IsDown(key::kEscape));
    EXPECT_EQ(m_device.MouseX(), 0);
    // Still held after activation: it counts as a new press.
    m_device.Update();
    EXPECT_TRUE(m_device.IsPressed(key::kEscape));
    EXPECT_EQ(m_device.MouseX(), 12);
}

TEST(InputDeviceNoPlatformTest, EverythingIsUp) {
    InputDevice device;
    EXPECT_FALSE(device.Init());
    device.Update();
    EXPECT_FALSE(device.IsDown(key::kEnter));
    EXPECT_EQ(device.Wheel(), 0);
}

} // namespace
} // namespace velmor
