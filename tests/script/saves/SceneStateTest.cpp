#include "script/saves/SceneState.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

TEST(SceneStateTest, NamesAreShiftJisCutWholeAtThirtyBytes) {
    SceneState::Field field;
    field.SetName(u"B010000");
    EXPECT_EQ(field.name, "B010000");
    EXPECT_EQ(field.Name(), u"B010000");

    // Fifteen two-byte characters fill the 30 bytes; the sixteenth is left out whole.
    field.SetName(std::u16string(16, u'音'));
    EXPECT_EQ(field.name.size(), 30u);
    EXPECT_EQ(field.Name(), std::u16string(15, u'音'));

    // An odd byte left over is not filled with half a character.
    field.SetName(u"a" + std::u16string(15, u'音'));
    EXPECT_EQ(field.name.size(), 29u);

    field.SetName(u"x\U0001F3B5y"); // Shift-JIS has no such character
    EXPECT_EQ(field.name, "x?y");
}

} // namespace
} // namespace velmor
