// The system settings dialog in the sample game, headless: opened from the menu while a
// page waits, played by the replay's dialog steps, its OK shows the new colour on the
// message window at once and its settings reach velmor.ini at the end of the run; a
// cancelled second visit changes nothing.

#include "GameRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace velmor::test;

class SettingsDialogReplayTest : public GameRun {
protected:
    SettingsDialogReplayTest() : GameRun("settings") {}
};

TEST_F(SettingsDialogReplayTest, OkTakesTheSpeedAndColourOverAndCancelKeepsThem) {
    // The logo clicked away; at the first page's wait the dialog chooses fast graphics,
    // red 200 (its slider 55 from the top) and an opaque window. The second visit
    // chooses normal graphics and Default, and cancels.
    const std::string replay = kToTitle + "click " + TitleItem(1) + "\n" + // its start item
                               "until wait\nframes 5\nshot before\n"
                               "menu 40028\n"
                               "dialog set 1031 1\n"
                               "dialog set 1032 55\n"
                               "dialog set 1035 0\n"
                               "dialog press 1\n"
                               "frames 5\nshot after\n"
                               "menu 40028\n"
                               "dialog set 1030 1\n"
                               "dialog press 1036\n"
                               "dialog press 2\n"
                               "frames 5\nshot cancelled\n"
                               "quit\n";
    ASSERT_EQ(Play(replay), 0) << Diagnostics();
    EXPECT_NE(m_trace.find("menu 40028\n"), std::string::npos) << m_trace;
    EXPECT_NE(m_trace.find("dialog \"システム設定\" -> 1\n"), std::string::npos) << m_trace;
    EXPECT_NE(m_trace.find("dialog \"システム設定\" -> 2\n"), std::string::npos) << m_trace;
    EXPECT_EQ(m_trace.find("refused"), std::string::npos) << m_trace;

    const std::string ini = Ini();
    EXPECT_NE(ini.find("DisplaySpeed=1\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("BaseColor=200,64,240,255\n"), std::string::npos) << ini;

    // The message window's background took the colour at once, and the cancel left it.
    const int x = 400, y = 590; // below the text, left of the buttons
    EXPECT_NE(ShotPixel("before", x, y), ShotPixel("after", x, y));
    EXPECT_EQ(ShotPixel("after", x, y), ShotPixel("cancelled", x, y));
}

} // namespace
