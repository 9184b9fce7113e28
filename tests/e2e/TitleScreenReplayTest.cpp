// The title screen, the manual and the scene replay of the sample game, headless, driven
// only by what a player gives: clicks, right clicks, the window menu and the answers of
// the yes/no box. The trace shows what each screen did; the shots what it showed.

#include "ShotPixels.h"
#include "dxdraw/DecodePng.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where the replays click. The title's items lie every 48 pixels from (524, 248) in the
// sample's config.xml; a submenu's items use the same places, its back item the last.
std::string TitleItem(int slot) {
    return "648 " + std::to_string(268 + 48 * slot);
}
constexpr const char* kManualPrevious = "585 557";
constexpr const char* kManualNext = "659 557";
constexpr const char* kManualClose = "733 557";
constexpr const char* kFirstScene = "170 192"; // SC_MUSIC on the first replay page
constexpr const char* kReplayExit = "720 568";
constexpr const char* kAutoButton = "776 500";
constexpr const char* kYes = "320 210";

// The logo clicked away (the title appears with the third click) and the title faded in.
const std::string kToTitle = "click 10 10\nclick 10 10\nclick 10 10\nframes 25\n";

std::string Click(const std::string& point, int frames = 3) {
    return "move " + point + "\nframes 1\nclick " + point + "\nframes " + std::to_string(frames) +
           "\n";
}

class TitleScreenReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Other test runs of the same machine may play at the same time: each process
        // keeps to a folder of its own.
        m_root = fs::path(::testing::TempDir()) /
                 ("velmor_title_" + std::to_string(::getpid()) + "_" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "shots");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Plays the built sample game with `replay`; returns the exit code. The data folder
    // stays between the plays of one test, as a player's save file does.
    int Play(const std::string& replay) {
        std::ofstream(m_root / "replay.txt", std::ios::binary) << replay;
        const std::string bin = VELMOR_BIN_DIR;
        std::string cmd = "XDG_DATA_HOME=" + (m_root / "xdg").string() + " " + bin +
                          "/velmor --headless --game=" + bin +
                          " --replay=" + (m_root / "replay.txt").string() +
                          " --trace=" + (m_root / "trace.txt").string() +
                          " --shots=" + (m_root / "shots").string() +
                          " --frame-ms=16 </dev/null 2>" + (m_root / "stderr.txt").string();
        int status = std::system(cmd.c_str());
        m_trace = ReadFile(m_root / "trace.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The events of the trace without their frames, in order, that begin with one of
    // `prefixes`.
    std::vector<std::string> Events(const std::vector<std::string>& prefixes) const {
        std::vector<std::string> out;
        std::istringstream in(m_trace);
        std::string line;
        while (std::getline(in, line)) {
            const std::string event = line.substr(line.find(' ') + 1);
            for (const std::string& p : prefixes) {
                if (event.rfind(p, 0) == 0) {
                    out.push_back(event);
                    break;
                }
            }
        }
        return out;
    }
    // The first event after the first `after` that begins with `prefix`; empty for none.
    std::string EventAfter(const std::string& after, const std::string& prefix) const {
        size_t at = m_trace.find(after);
        at = at == std::string::npos ? at : m_trace.find(" " + prefix, at);
        if (at == std::string::npos) {
            return {};
        }
        return m_trace.substr(at + 1, m_trace.find('\n', at) - at - 1);
    }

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

    std::string Diagnostics() { return ReadFile(m_root / "stderr.txt") + m_trace; }

    fs::path m_root;
    std::string m_trace;
};

TEST_F(TitleScreenReplayTest, TheMenusTheManualAndTheLoadCancelComeBackToTheTitle) {
    std::string r = kToTitle + "shot title\n";
    r += "rclick 300 300\nframes 3\n";                        // the main menu ignores a right click
    r += Click(TitleItem(2), 10) + "shot title_after_load\n"; // the load dialog is cancelled
    r += Click(TitleItem(0)) + "shot manual\n";
    r += Click(kManualPrevious) + Click(kManualNext) + Click(kManualNext);
    r += "rclick 300 300\nframes 3\n"; // closes the manual
    r += Click(TitleItem(3)) + "shot settings\n";
    r += "rclick 300 300\nframes 3\n"; // back from the settings
    r += Click(TitleItem(4)) + Click(TitleItem(1), 10) + "shot replay\n";
    r += Click(kFirstScene); // locked: nothing happens
    r += Click(kReplayExit) + Click(TitleItem(5));
    r += Click(TitleItem(1)) + "until text\nquit\n";
    ASSERT_EQ(Play(r), 0) << Diagnostics();

    EXPECT_EQ(Events({"title", "manual", "ask", "replay"}),
              (std::vector<std::string>{"title", "title-item 2", "title-item 0", "manual 1",
                                        "manual 4", "manual 1", "manual 2", "title-item 3",
                                        "title-item 4", "title-item 1"}));
    // The first start asks nothing and begins with the prologue.
    EXPECT_NE(EventAfter("title-item 1", "text").find("文化祭「星灯祭」の最終日。"),
              std::string::npos)
        << m_trace;
    // After the cancelled load every item is there as before (the lit load item aside).
    for (int slot : {0, 1, 3, 4, 5}) {
        EXPECT_EQ(ShotPixel("title_after_load", 560, 268 + 48 * slot),
                  ShotPixel("title", 560, 268 + 48 * slot))
            << "item " << slot;
    }
    // The manual, the settings and the replay pages each cover the title in their own way.
    EXPECT_NE(ShotPixel("manual", 100, 100), ShotPixel("title", 100, 100));
    EXPECT_NE(ShotPixel("settings", 560, 268 + 48 * 3), ShotPixel("title", 560, 268 + 48 * 3));
    EXPECT_NE(ShotPixel("replay", 400, 30), ShotPixel("title", 400, 30));
}

TEST_F(TitleScreenReplayTest, APlayedPrologueIsAskedAboutAndAReplayedSceneReturnsToItsScreen) {
    // The first game: through the prologue to the music room, whose scene opens, and back
    // to the title; the next start asks about the prologue and "はい" skips it.
    // A choice is clicked and auto mode switched on again at the page after it; a route
    // button's page comes after the route's transition, at its first text.
    std::string first = kToTitle + Click(TitleItem(1)) +
                        "menu 40020\nmenu 40025\nuntil wait\nclick " + kAutoButton + "\n";
    for (const std::string step : {"400 168", "400 168", "400 168", "121 300", "400 168"}) {
        const bool route = step == "121 300";
        first += std::string("until ") + (route ? "route" : "choice") + "\nmove " + step +
                 "\nframes 3\nclick " + step + "\n" + (route ? "until text\n" : "") +
                 "frames 10\nclick " + kAutoButton + "\n";
    }
    first += "until scene SC_MUSIC 20000\nmenu 40003\nuntil title\nframes 20\n" +
             Click(TitleItem(1), 10) + "shot question\n" + Click(kYes) + "until text\nquit\n";
    ASSERT_EQ(Play(first), 0) << Diagnostics();
    EXPECT_EQ(Events({"title", "ask"}),
              (std::vector<std::string>{"title", "title-item 1", "title", "title-item 1",
                                        "ask \"プロローグをスキップしますか？\" -> yes"}));
    EXPECT_NE(EventAfter("-> yes", "text").find("夜の校舎は"), std::string::npos) << m_trace;

    // A later start: the scene is unlocked on the replay page. It plays from its label to
    // its SED, and again until the menu's item leads back to the replay page.
    std::string second =
        kToTitle + Click(TitleItem(4)) + Click(TitleItem(1), 10) + Click(kFirstScene) +
        "until wait\nclick " + kAutoButton + "\nuntil replay-end 5000\nframes 10\nshot replayed\n" +
        Click(kFirstScene) + "until wait\nmenu 40003\nuntil replay-end\n" + "frames 10\n" +
        Click(kReplayExit) + Click(TitleItem(5)) + Click(TitleItem(5)) + "frames 30\n";
    ASSERT_EQ(Play(second), 0) << Diagnostics();
    EXPECT_EQ(Events({"replay", "scene", "end", "title"}),
              (std::vector<std::string>{"title", "title-item 4", "replay SC_MUSIC",
                                        "scene SC_MUSIC", "replay-end 0", "replay SC_MUSIC",
                                        "scene SC_MUSIC", "replay-end 1", "title-item 5"}));
    // The replay played the scene's pages and stopped at its SED: its last text is the
    // scene's last.
    const size_t end = m_trace.find(" replay-end 0");
    const size_t lastText = m_trace.rfind(" text ", end);
    ASSERT_NE(lastText, std::string::npos) << m_trace;
    EXPECT_NE(m_trace.substr(lastText, end - lastText).find("どうしても、出てこないの"),
              std::string::npos)
        << m_trace;
    // Back on the replay page the title music plays again.
    EXPECT_NE(EventAfter("replay-end 0", "sound 0").find("TITLE"), std::string::npos) << m_trace;
    // The unlocked scene shows its picture, the locked one beside it its dark panel.
    EXPECT_NE(ShotPixel("replayed", 130, 150), ShotPixel("replayed", 360, 150));
}

} // namespace
