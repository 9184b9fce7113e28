/*
 * Builds a table with Add, then checks that CommandFor returns a command only for the exact key
 * and modifier set it was added with, and 0 otherwise, and that Sends is true only for commands
 * that were added.
 */
#include "platform/AcceleratorTable.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

TEST(AcceleratorTableTest, AKeySendsItsCommandOnlyWithExactlyItsModifiers) {
    AcceleratorTable table;
    table.Add(accelkey::kEnter, keymod::kAlt, 40001);
    table.Add('Z', keymod::kCtrl, 40012);
    // kF1 + 9 is the tenth function key, which the replay tests press as F10.
    table.Add(accelkey::kF1 + 9, 0, 40002);
    const struct {
        int key;
        unsigned mods;
        int command;
    } cases[] = {
        {accelkey::kEnter, keymod::kAlt, 40001},
        {accelkey::kEnter, 0, 0},
        {accelkey::kEnter, keymod::kAlt | keymod::kCtrl, 0},
        {'Z', keymod::kCtrl, 40012},
        {'Z', keymod::kCtrl | keymod::kShift, 0},
        {'Z', 0, 0},
        {'Y', keymod::kCtrl, 0},
        {accelkey::kF1 + 9, 0, 40002},
        {accelkey::kF1 + 9, keymod::kShift, 0},
        {0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(table.CommandFor(c.key, c.mods), c.command) << c.key << " " << c.mods;
    }
    EXPECT_TRUE(table.Sends(40012));
    EXPECT_FALSE(table.Sends(40003));
    // 0 is what CommandFor returns for no match, so it never counts as a sent command.
    EXPECT_FALSE(table.Sends(0));
    EXPECT_FALSE(AcceleratorTable().Sends(40001));
}

} // namespace
} // namespace velmor
