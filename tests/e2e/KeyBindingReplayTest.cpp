// A key bound in "velmor.ini" plays as the key it replaces: skip rebound to S, read at the
// start; Ctrl then skips nothing, S held skips pages.

#include "GameRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::test;

class KeyBindingReplayTest : public GameRun {
protected:
    KeyBindingReplayTest() : GameRun("bindings") {}
};

TEST_F(KeyBindingReplayTest, SkipReboundToSInTheSettingsFileSkipsWhileCtrlDoesNot) {
    // Skipping here also passes unread pages, so that the prologue's pages go by.
    WriteFile(m_root / "xdg/tessaly/velmor_trial/velmor.ini",
              "[velmor]\nBind.Skip=S\nTextSkip1=0\n");
    const std::string r = kToTitle + kNewGameOnTitle + "until wait\n" + "hold LCTRL 60\n" +
                          "frames 5\nshot ctrl_held\n" + "hold S 120\nframes 5\nquit\n";
    ASSERT_EQ(Play(r, "-S"), 0) << Diagnostics();
    const size_t ctrl = m_trace.find(" shot ctrl_held");
    ASSERT_NE(ctrl, std::string::npos) << m_trace;
    EXPECT_EQ(m_trace.substr(0, ctrl).find(" skip on"), std::string::npos) << m_trace;
    const size_t skip = m_trace.find(" skip on", ctrl);
    ASSERT_NE(skip, std::string::npos) << m_trace;
    int pages = 0;
    for (size_t at = m_trace.find(" page ", skip); at != std::string::npos;
         at = m_trace.find(" page ", at + 1)) {
        ++pages;
    }
    EXPECT_GE(pages, 3) << m_trace;
    // The binding is written back as it was read.
    EXPECT_NE(Ini().find("Bind.Skip=S"), std::string::npos) << Ini();
}

TEST_F(KeyBindingReplayTest, SkipReboundToSInTheKeySettingsDialogSkipsAtOnce) {
    WriteFile(m_root / "xdg/tessaly/velmor_trial/velmor.ini", "[velmor]\nTextSkip1=0\n");
    // Skip (line 2) first asks for Enter, which going on holds, then takes S.
    const std::string dialog = "menu 40031\ndialog set 1080 2\ndialog set 1081 Enter\n"
                               "dialog press 1082\ndialog set 1081 S\ndialog press 1082\n"
                               "dialog press 1\nframes 3\n";
    const std::string r = kToTitle + kNewGameOnTitle + "until wait\n" + dialog +
                          "shot rebound\nhold S 120\nframes 5\nquit\n";
    ASSERT_EQ(Play(r, "-S"), 0) << Diagnostics();
    EXPECT_NE(m_trace.find(" msgbox \"「Enter」は「進む」に割り当てられています。\" -> ok"),
              std::string::npos)
        << m_trace;
    const size_t rebound = m_trace.find(" shot rebound");
    ASSERT_NE(rebound, std::string::npos) << m_trace;
    EXPECT_EQ(Events({"setting"}),
              std::vector<std::string>{"setting Bind.Skip S,pad:rightshoulder"});
    EXPECT_NE(m_trace.find(" dialog \"キー設定\" -> 1"), std::string::npos) << m_trace;
    const size_t skip = m_trace.find(" skip on", rebound);
    ASSERT_NE(skip, std::string::npos) << m_trace;
    EXPECT_NE(m_trace.find(" page ", skip), std::string::npos) << m_trace;
    EXPECT_NE(Ini().find("Bind.Skip=S,pad:rightshoulder"), std::string::npos) << Ini();
}

TEST_F(KeyBindingReplayTest, IgnoredControllersMoveNothing) {
    WriteFile(m_root / "xdg/tessaly/velmor_trial/velmor.ini", "[velmor]\nIgnoreControllers=1\n");
    const std::string r = kToTitle + "frames 40\npad dpdown\nframes 3\npad a\nframes 10\n" +
                          "shot pad_done\npress DOWN\nframes 3\npress ENTER\nframes 10\nquit\n";
    ASSERT_EQ(Play(r, "-S"), 0) << Diagnostics();
    // Only the keyboard's Down and Enter reached the title.
    EXPECT_EQ(Events({"title-item"}), std::vector<std::string>{"title-item 1"});
    EXPECT_GT(m_trace.find(" title-item 1"), m_trace.find(" shot pad_done")) << m_trace;
}

} // namespace
