// The system settings dialog in the sample game, headless: opened from the menu while a
// page waits, played by the replay's dialog steps, its OK shows the new colour on the
// message window at once and its settings reach velmor.ini at the end of the run; a
// cancelled second visit changes nothing.

#include "ShotPixels.h"
#include "dxdraw/DecodePng.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SettingsDialogReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::path(::testing::TempDir()) /
                 ("velmor_settings_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "shots");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Plays the built sample game with `replay`; returns the exit code.
    int Play(const std::string& replay) {
        std::ofstream(m_root / "replay.txt", std::ios::binary) << replay;
        const std::string bin = VELMOR_BIN_DIR;
        std::string cmd = "XDG_DATA_HOME=" + (m_root / "xdg").string() + " " + bin +
                          "/velmor --headless --game=" + bin +
                          " --replay=" + (m_root / "replay.txt").string() +
                          " --trace=" + (m_root / "trace.txt").string() +
                          " --shots=" + (m_root / "shots").string() + " </dev/null 2>" +
                          (m_root / "stderr.txt").string();
        int status = std::system(cmd.c_str());
        m_trace = ReadFile(m_root / "trace.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Ini() { return ReadFile(m_root / "xdg/tessaly/velmor_trial/velmor.ini"); }

    // A shot's pixel (x, y) as 0xRRGGBB.
    uint32_t ShotPixel(const std::string& name, int x, int y) {
        const std::string png = ReadFile(m_root / "shots" / (name + ".png"));
        velmor::DxDraw::DecodedDib dib =
            velmor::DxDraw::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size());
        if (dib.size() < 40) {
            ADD_FAILURE() << "shot " << name << " did not decode";
            return 0;
        }
        return velmor::test::DibPixel(dib, x, y);
    }

    fs::path m_root;
    std::string m_trace;
};

TEST_F(SettingsDialogReplayTest, OkTakesTheSpeedAndColourOverAndCancelKeepsThem) {
    // The logo clicked away; at the first page's wait the dialog chooses fast graphics,
    // red 200 (its slider 55 from the top) and an opaque window. The second visit
    // chooses normal graphics and Default, and cancels.
    const std::string replay = "click 10 10\nclick 10 10\nclick 10 10\n"
                               "frames 25\nclick 648 316\n" // the title faded in: its start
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
    ASSERT_EQ(Play(replay), 0) << ReadFile(m_root / "stderr.txt") << m_trace;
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
