// The system settings dialog in the sample game, headless: opened from the menu while a
// page waits, played by the replay's dialog steps, its OK shows the new colour on the
// message window at once and its settings reach velmor.ini at the end of the run; a
// cancelled second visit changes nothing.

#include "GameRun.h"
#include "script/dialogs/SystemSettingsDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace velmor;
using namespace velmor::test;

class SettingsDialogReplayTest : public GameRun {
protected:
    SettingsDialogReplayTest() : GameRun("settings") {}
};

TEST_F(SettingsDialogReplayTest, OkTakesTheSpeedAndColourOverAndCancelKeepsThem) {
    // The logo clicked away; at the first page's wait the dialog chooses fast graphics,
    // red 200 (its slider 55 from the top) and an opaque window. The second visit
    // chooses normal graphics and Default, and cancels.
    using Dialog = SystemSettingsDialog;
    std::string replay = kToTitle + ClickAt(TitleItem(TitleScreen::kStart));
    replay += "until wait\nframes 5\nshot before\n" + Menu(cmd::kSystemSettings);
    replay += DialogSet(Dialog::kFast, 1) + DialogSet(Dialog::kRed, 55) +
              DialogSet(Dialog::kOpacity, 0) + DialogPress(kDialogOk);
    replay += "frames 5\nshot after\n" + Menu(cmd::kSystemSettings);
    replay +=
        DialogSet(Dialog::kNormal, 1) + DialogPress(Dialog::kDefault) + DialogPress(kDialogCancel);
    replay += "frames 5\nshot cancelled\nquit\n";
    ASSERT_EQ(Play(replay), 0) << Diagnostics();
    EXPECT_NE(m_trace.find(MenuEvent(cmd::kSystemSettings) + "\n"), std::string::npos) << m_trace;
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
