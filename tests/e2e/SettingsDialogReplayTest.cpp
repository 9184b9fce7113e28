// The system settings dialog in the sample game, headless: opened from the menu while a
// page waits, played by the replay's dialog steps, its OK shows the new colour on the
// message window at once and its settings reach velmor.ini at the end of the run; a
// cancelled second visit changes nothing.

#include "GameRun.h"
#include "script/dialogs/DebugWindow.h"
#include "script/dialogs/SoundSettingsDialog.h"
#include "script/dialogs/SystemSettingsDialog.h"

#include "platform/font/FontList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

TEST_F(SettingsDialogReplayTest, EachChangeIsTracedAndSeenOrHeardAtOnceAndCancelUndoesTheVolume) {
    // The same two pages played twice. In the second run the player chooses a Gothic font
    // and a red, opaque window at the first page; the second page shows them. Then the
    // music's slider is moved (heard at once) and the sound dialog cancelled.
    using System = SystemSettingsDialog;
    using Sound = SoundSettingsDialog;
    const std::vector<std::u16string> fonts = ListJapaneseFonts();
    const auto gothic = std::find(fonts.begin(), fonts.end(), u"IPAGothic");
    ASSERT_NE(gothic, fonts.end()) << "the Gothic face is part of the run packages";
    const std::string toFirstPage =
        kToTitle + ClickAt(TitleItem(TitleScreen::kStart)) + "until wait\nframes 5\n";
    const std::string toSecondPage = ClickAt(kMiddle) + "until wait\nframes 5\n";
    ASSERT_EQ(Play(toFirstPage + toSecondPage + "shot plain\nquit\n", "", "plain"), 0)
        << Diagnostics();

    std::string r = toFirstPage + Menu(cmd::kSystemSettings) +
                    DialogSet(System::kFont, int(gothic - fonts.begin())) +
                    DialogSet(System::kRed, 55) + DialogSet(System::kOpacity, 0) +
                    DialogPress(kDialogOk);
    r += toSecondPage + "shot changed\n";
    r += Menu(cmd::kSoundSettings) + DialogSet(Sound::kMusic, 100) + DialogPress(kDialogCancel);
    r += "frames 3\nquit\n";
    ASSERT_EQ(Play(r, "", "changed"), 0) << Diagnostics();

    EXPECT_NE(m_trace.find("setting BaseColor 200,64,240,255\n"), std::string::npos) << m_trace;
    EXPECT_NE(m_trace.find("setting FontName IPAGothic\n"), std::string::npos) << m_trace;
    // The music plays at a tenth of 50 %: level 12; the slider at 100 % gives 25 at once,
    // and cancel puts 12 back; nothing of it is taken over.
    const size_t moved = m_trace.find("volume 0 25\n");
    ASSERT_NE(moved, std::string::npos) << m_trace;
    EXPECT_NE(m_trace.find("volume 0 12\n", moved), std::string::npos) << m_trace;
    EXPECT_EQ(m_trace.find("setting BgmVolume"), std::string::npos) << m_trace;

    // The same message in the other font and colour: the window below the text, and the
    // text's glyphs.
    EXPECT_NE(ShotPixel("plain", 400, 590), ShotPixel("changed", 400, 590));
    EXPECT_TRUE(Differ("plain", "changed", 8, 444, 300, 520));
}

TEST_F(SettingsDialogReplayTest, WithDebugTheWindowsJumpLandsOnItsLabelsPage) {
    // At the first page the debug window jumps to the stall's first label; the click that
    // ends the page lands there.
    std::string r = kToTitle + ClickAt(TitleItem(TitleScreen::kStart)) + "until wait\n";
    r += Menu(cmd::kShowVariables) + DialogSet(DebugWindow::kLabel, "STALL_1") +
         DialogPress(DebugWindow::kJump) + ClickAt(kMiddle) + "until text\nframes 3\nquit\n";
    ASSERT_EQ(Play(r, "-D"), 0) << Diagnostics();
    const std::vector<std::string> events = Events({"jump", "text"});
    const auto jump = std::find(events.begin(), events.end(), "jump STALL_1");
    ASSERT_NE(jump, events.end()) << m_trace;
    ASSERT_NE(jump + 1, events.end()) << m_trace;
    // The next message is the label's first: "燈子が持ってきたのは…".
    EXPECT_EQ(jump[1].rfind("text \"燈子が持ってきたのは", 0), 0u) << jump[1];
}

} // namespace
