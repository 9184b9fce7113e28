/*
 * Tests InputLatch, which gathers key, button, wheel and pointer changes between reads and hands
 * them to a RawInput at each Read. A key pressed and released between two reads is reported held
 * at the next read and up at the one after, so a short tap is never lost. The wheel total is
 * handed over once and then reset, while the pointer keeps its last position. Each scripted story
 * is replayed with a fresh latch for several keyboard keys and mouse buttons, which share one
 * number space.
 */
#include "platform/InputLatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>

namespace velmor {
namespace {

// Counts the held entries of in.down, to prove that no key other than the one under test changed.
int HeldCount(const RawInput& in) {
    return static_cast<int>(std::count(in.down.begin(), in.down.end(), true));
}

// What happens to one key, one character a step: D it goes down, U up, A every key is
// released (the window lost the focus); + the game reads and sees the key held, - the
// game reads and sees it up. Spaces only part the steps for the eye.
struct Story {
    const char* steps;
    const char* what;
};

// Reading "D U + -": the press and the release both come before the first read, which still
// reports the key held, and the second read reports it up.
const Story kStories[] = {
    {"D + + U -", "held across reads, it goes up at the read after its release"},
    {"D U + -", "a tap between two reads is seen held once, then up"},
    {"D U + - -", "the tap is seen once only"},
    {"D U D + +", "pressed again before the read: still held after it"},
    {"D U + D +", "pressed again after the read that saw the tap"},
    {"D + U D + U -", "released and pressed again between two reads: held"},
    {"D U U + -", "a second release changes nothing"},
    {"U - D +", "a release without a press, then a press"},
    {"D A -", "a held key goes up with the focus"},
    {"D U A - -", "a tap not read yet goes with the focus too"},
    {"D + A - D + U -", "after the focus comes back the key works as before"},
};

TEST(InputLatchTest, APressReleasedBeforeTheReadCountsOnceForKeysAndButtons) {
    for (int k : {key::kEnter, key::kF12, key::kInsert, key::kMouseLeft, key::kMouseMiddle}) {
        for (const Story& story : kStories) {
            InputLatch latch;
            RawInput in;
            int read = 0;
            for (const char* step = story.steps; *step; ++step) {
                switch (*step) {
                case 'D':
                case 'U':
                    // Mouse buttons go through SetDown like keys and land in the same down array.
                    latch.SetDown(k, *step == 'D');
                    break;
                case 'A':
                    latch.ReleaseAll();
                    break;
                case '+':
                case '-':
                    latch.Read(in);
                    ++read;
                    // read counts from 1, so a failure message names the read as it appears in the
                    // story.
                    EXPECT_EQ(in.down[static_cast<size_t>(k)], *step == '+')
                        << "key " << k << ", \"" << story.steps << "\" (" << story.what
                        << "), read " << read;
                    // Exactly one entry may be held on a '+' step and none on a '-' step.
                    EXPECT_EQ(HeldCount(in), *step == '+' ? 1 : 0) << "another key moved";
                    break;
                default:
                    break;
                }
            }
        }
    }
}

TEST(InputLatchTest, KeysLatchApartFromEachOther) {
    InputLatch latch;
    RawInput in;
    latch.SetDown(key::kLeftCtrl, true); // held to skip while the player clicks
    latch.Read(in);
    latch.SetDown(key::kMouseLeft, true);
    latch.SetDown(key::kMouseLeft, false);
    latch.SetDown(key::kEnter, true);
    // The mouse tap and the Enter press both fall between the two reads, so all three keys read
    // held here.
    latch.Read(in);
    EXPECT_TRUE(in.down[key::kLeftCtrl]);
    EXPECT_TRUE(in.down[key::kMouseLeft]);
    EXPECT_TRUE(in.down[key::kEnter]);
    // At the next read only the released tap goes up, while the keys still down stay held.
    latch.Read(in);
    EXPECT_TRUE(in.down[key::kLeftCtrl]);
    EXPECT_FALSE(in.down[key::kMouseLeft]) << "only the tap goes up";
    EXPECT_TRUE(in.down[key::kEnter]);
}

TEST(InputLatchTest, NumbersThatAreNoKeysAreIgnored) {
    InputLatch latch;
    // -1 and every number from key::kCount up lie outside the down array; SetDown must drop them,
    // so no key reads held.
    for (int k : {-1, key::kCount, key::kCount + 1, 100000}) {
        latch.SetDown(k, true);
    }
    RawInput in;
    latch.Read(in);
    EXPECT_EQ(HeldCount(in), 0);
}

TEST(InputLatchTest, TheWheelCountsEachNotchOnceAndThePointerStays) {
    const struct {
        std::initializer_list<int> turns;
        int wheel;
    } cases[] = {
        {{}, 0}, {{1}, 120}, {{2, -1}, 120}, {{-3}, -360}, {{1, -1}, 0},
    };
    // The wheel reports 120 per notch, summed over the frame: {2, -1} nets one notch, giving 120,
    // and {1, -1} cancels to 0.
    for (const auto& c : cases) {
        InputLatch latch;
        for (int notches : c.turns) {
            latch.AddWheel(notches);
        }
        RawInput in;
        latch.Read(in);
        EXPECT_EQ(in.wheel, c.wheel);
        latch.Read(in);
        EXPECT_EQ(in.wheel, 0) << "counted at one read only";
    }

    InputLatch latch;
    latch.SetPointer(-5, 640); // beside and below the picture
    RawInput in;
    latch.Read(in);
    latch.Read(in);
    // The pointer is not reset by a read, and a position outside the picture, negative included,
    // is kept as given.
    EXPECT_EQ(in.mouseX, -5);
    EXPECT_EQ(in.mouseY, 640);
}

} // namespace
} // namespace velmor
