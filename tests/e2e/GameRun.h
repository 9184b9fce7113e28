// What the end-to-end replays share: a scratch folder of each test's own, velmor run
// headless on a game folder with a replay, the trace, settings, shots and save file the run
// leaves, the least game folder the start accepts, the replay's steps by the names of what
// they choose, the sample game's places to click, and the steps that bring it to its title
// and to a new game.
#pragma once

#include "MinimalGameData.h"
#include "ShotPixels.h"
#include "dxdraw/DecodePng.h"
#include "lib/WinTypes.h"
#include "platform/DialogModel.h"
#include "script/core/MenuCommands.h"
#include "script/screens/TitleScreen.h"
#include "script/story/ChoiceMenu.h"
#include "script/story/MessageWindow.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace velmor::test {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The replay's steps that choose, one line each, by the engine's names: a menu item by its
// command (cmd:: of MenuCommands.h), a dialog's control by its dialog's constant, OK and
// cancel by kDialogOk and kDialogCancel. MenuEvent is also what the trace shows of the
// chosen item.
inline std::string MenuEvent(int command) {
    return "menu " + std::to_string(command);
}
inline std::string Menu(int command) {
    return MenuEvent(command) + "\n";
}
inline std::string DialogSet(int control, const std::string& value) {
    return "dialog set " + std::to_string(control) + " " + value + "\n";
}
inline std::string DialogSet(int control, int value) {
    return DialogSet(control, std::to_string(value));
}
inline std::string DialogPress(int control) {
    return "dialog press " + std::to_string(control) + "\n";
}

// A place on the screen where a replay moves the pointer or clicks.
struct Place {
    int32_t x = 0;
    int32_t y = 0;
    // The place in a replay's words: "X Y".
    std::string Text() const { return std::to_string(x) + " " + std::to_string(y); }
    friend bool operator==(const Place&, const Place&) = default;
};

// The middle of one of the engine's hit rectangles.
inline Place Middle(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The pointer moved to `at`; a click or right click there, in the frame the pointer jumps
// there (down one frame, up the next).
inline std::string Move(Place at) {
    return "move " + at.Text() + "\n";
}
inline std::string ClickAt(Place at) {
    return "click " + at.Text() + "\n";
}
inline std::string RClickAt(Place at) {
    return "rclick " + at.Text() + "\n";
}
// A click as a hand gives it: the pointer moved there first, then `frames` frames after.
inline std::string Click(Place at, int frames = 3) {
    return Move(at) + "frames 1\n" + ClickAt(at) + "frames " + std::to_string(frames) + "\n";
}

// Where the sample game's replays click. The title's items: the sample's config.xml puts
// the menu's first item at (524, 248). The main menu's items lie in the slots of
// TitleScreen::Item, a submenu's in the slots TitleScreen gives them.
inline constexpr POINT kTitleMenu{524, 248};
inline Place TitleItem(int slot) {
    return Middle(TitleScreen::SlotRect(kTitleMenu, slot));
}
inline const Place kAlbumItem = TitleItem(TitleScreen::kExtrasSlots[0]);
inline const Place kSceneReplayItem = TitleItem(TitleScreen::kExtrasSlots[1]);
inline const Place kExtrasBack = TitleItem(TitleScreen::kExtrasSlots[2]);

// The message window's buttons down its right edge.
inline Place WindowButton(MessageWindow::Button button) {
    return Middle(MessageWindow::ButtonRect(button));
}
inline const Place kHistoryButton = WindowButton(MessageWindow::kHistory);
inline const Place kSkipButton = WindowButton(MessageWindow::kSkip);
inline const Place kAutoButton = WindowButton(MessageWindow::kAuto);
inline const Place kQuickSaveButton = WindowButton(MessageWindow::kQuickSave);
inline const Place kQuickLoadButton = WindowButton(MessageWindow::kQuickLoad);

// The row of an in-text choice's item `item` (from 0): across the middle of the view, 20
// pixels into the item's 40-pixel hit, which starts at the panel's top.
inline Place ChoiceRow(int item) {
    return {ChoiceMenu::kViewX + ChoiceMenu::kViewWidth / 2,
            ChoiceMenu::kPanelY + ChoiceMenu::kRowHeight * item + 20};
}

// The route selection's buttons, at the height of the screen's middle: A to D side by
// side, AB and CD the wide ones a taken route makes of its pair.
inline constexpr Place kRouteA{121, 300};
inline constexpr Place kRouteB{307, 300};
inline constexpr Place kRouteC{493, 300};
inline constexpr Place kRouteD{679, 300};
inline constexpr Place kRouteAB{214, 300};
inline constexpr Place kRouteCD{586, 300};

// The question box's "はい" and "いいえ".
inline constexpr Place kYes{320, 210};
inline constexpr Place kNo{440, 210};

// The pages of the CG album and of the scene replay, which the sample's config.xml lays
// out alike: the middles of a page's first two thumbnails (at x 100 and 330, y 140) and
// of the buttons along its foot.
inline constexpr Place kFirstThumbnail{170, 192};
inline constexpr Place kSecondThumbnail{400, 192};
inline constexpr Place kPreviousPage{100, 568};
inline constexpr Place kNextPage{240, 568};
inline constexpr Place kPagesExit{720, 568};

// The top left corner of the message window's column of buttons.
inline constexpr int kWindowButtonsLeft = 740, kWindowButtonsTop = 440;

inline constexpr Place kCorner{10, 10};   // the top left corner: on no button of any screen
inline constexpr Place kMiddle{400, 300}; // the screen's middle: on the page, over no button
// Left of the middle: the background of the title, the manual and the thumbnail pages.
inline constexpr Place kBackground{300, 300};

// The pointer away from the choice's items and the window's buttons, then a shot.
inline std::string Shot(const std::string& name) {
    return Move(kCorner) + "frames 5\nshot " + name + "\n";
}

// The brand logo clicked away: the title appears with the third click.
inline const std::string kPastLogo = ClickAt(kCorner) + ClickAt(kCorner) + ClickAt(kCorner);
// The logo clicked away and the title faded in.
inline const std::string kToTitle = kPastLogo + "frames 25\n";
// On the title, once it has faded in: "はじめから".
inline const std::string kNewGameOnTitle = "frames 40\n" + Click(TitleItem(TitleScreen::kStart));

// On the title of a minimal game (MakeMinimalGame): its start item, in the second slot
// from the menu's place (1, 2). The script runs from the frame after it is chosen.
inline constexpr Place kMinimalStartItem{100, 70};
inline const std::string kMinimalGameStart =
    "until title\nframes 20\n" + ClickAt(kMinimalStartItem);

// A test's own scratch folder, and velmor played headless in it: the replay, trace,
// standard error and settings of a run lie there, the shots in its folder "shots".
// VELMOR_KEEP_SHOTS=1 keeps the folder for a look.
class GameRun : public ::testing::Test {
protected:
    // `name` names the scratch folder, with the process and the test: ctest runs tests
    // side by side, and other test runs of the machine may play at the same time.
    explicit GameRun(std::string name) : m_name(std::move(name)) {}

    void SetUp() override {
        m_root = std::filesystem::path(::testing::TempDir()) /
                 ("velmor_" + m_name + "_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "shots");
        m_game = VELMOR_BIN_DIR; // the built sample game
    }
    void TearDown() override {
        if (!std::getenv("VELMOR_KEEP_SHOTS")) {
            std::filesystem::remove_all(m_root);
        }
    }

    // Plays the game in m_game with `replay` and the further `options`; returns the exit
    // code. A run that outlasts m_timeoutSeconds (when set) is ended and fails with 124.
    // The data folder stays between the plays of one test, as a player's save file does.
    // A `run` name keeps that run's replay, trace and standard error apart from the other
    // runs' ("second_trace.txt"), so that VELMOR_KEEP_SHOTS shows every run of a test.
    int Play(const std::string& replay, const std::string& options = "",
             const std::string& run = "") {
        m_run = run;
        WriteFile(RunFile("replay"), replay);
        const std::string timeout =
            m_timeoutSeconds > 0 ? "timeout " + std::to_string(m_timeoutSeconds) + " " : "";
        const std::string cmd = "XDG_DATA_HOME=" + (m_root / "xdg").string() + " " + timeout +
                                VELMOR_BIN_DIR + "/velmor --headless --game=" + m_game.string() +
                                " --replay=" + RunFile("replay").string() +
                                " --trace=" + RunFile("trace").string() +
                                " --shots=" + (m_root / "shots").string() + " --frame-ms=16 " +
                                options + " </dev/null 2>" + RunFile("stderr").string();
        const int status = std::system(cmd.c_str());
        m_trace = ReadFile(RunFile("trace"));
        m_shots.clear();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The last run's trace, standard error and settings file.
    const std::string& Trace() const { return m_trace; }
    std::string Stderr() const { return ReadFile(RunFile("stderr")); }
    std::string Ini() const { return ReadFile(m_root / "xdg/tessaly/velmor_trial/velmor.ini"); }
    // What to print when a run failed.
    std::string Diagnostics() const { return Stderr() + m_trace; }

    // The trace's events (without their frames) that begin with one of `prefixes`, in order.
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
    // The frame of the first trace line at or after frame `from` whose event is `event`;
    // -1 when there is none.
    long FrameOf(const std::string& event, long from = 0) const {
        std::istringstream in(m_trace);
        std::string line;
        while (std::getline(in, line)) {
            const size_t space = line.find(' ');
            const long frame = std::stol(line.substr(1, space - 1));
            if (frame >= from && line.compare(space + 1, std::string::npos, event) == 0) {
                return frame;
            }
        }
        return -1;
    }

    // Pixel (x, y) of the last run's shot `name` as 0xRRGGBB; each shot is decoded once.
    uint32_t ShotPixel(const std::string& name, int x, int y) {
        velmor::DxDraw::DecodedDib& dib = m_shots[name];
        if (dib.empty()) {
            const std::string png = ReadFile(m_root / "shots" / (name + ".png"));
            dib =
                velmor::DxDraw::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size());
        }
        if (dib.size() < 40) {
            ADD_FAILURE() << "shot " << name << " did not decode";
            return 0;
        }
        return DibPixel(dib, x, y);
    }

    // Whether the two shots differ anywhere in the rectangle (left, top)-(right, bottom).
    bool Differ(const std::string& a, const std::string& b, int left, int top, int right,
                int bottom) {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (ShotPixel(a, x, y) != ShotPixel(b, x, y)) {
                    return true;
                }
            }
        }
        return false;
    }

    // The number of pixels in which two shots differ, leaving out the window's column of
    // buttons: the skip button shows only when the next page was read, and a page played
    // again (after a load or a step back) was read when the game played on past it.
    int DifferentPixels(const std::string& a, const std::string& b) {
        const velmor::DxDraw::DecodedDib first = Decode(a), second = Decode(b);
        if (first.size() < 40 || second.size() < 40) {
            return -1;
        }
        int count = 0;
        for (int y = 0; y < 600; ++y) {
            for (int x = 0; x < 800; ++x) {
                const bool button = x >= kWindowButtonsLeft && y >= kWindowButtonsTop;
                count += !button && DibPixel(first, x, y) != DibPixel(second, x, y);
            }
        }
        return count;
    }
    velmor::DxDraw::DecodedDib Decode(const std::string& name) {
        const std::string png = ReadFile(m_root / "shots" / (name + ".png"));
        velmor::DxDraw::DecodedDib dib =
            velmor::DxDraw::DecodePng(reinterpret_cast<const uint8_t*>(png.data()), png.size());
        EXPECT_GE(dib.size(), 40u) << "shot " << name << " did not decode";
        return dib;
    }

    // The save file's rows. The blob of the first row of `sql`; none for no row or a NULL.
    std::optional<std::string> Blob(const std::string& sql) {
        const std::filesystem::path file = m_root / "xdg/tessaly/velmor_trial/save.dat";
        sqlite3* db = nullptr;
        std::optional<std::string> out;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
                out = std::string(static_cast<const char*>(sqlite3_column_blob(st, 0)),
                                  size_t(sqlite3_column_bytes(st, 0)));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
    std::string Values(int slot) {
        return Blob("SELECT value_data FROM entry WHERE number=" + std::to_string(slot) + ";")
            .value_or("(none)");
    }
    std::string Header(int slot) {
        return Blob("SELECT header FROM entry WHERE number=" + std::to_string(slot) + ";")
            .value_or(std::string());
    }
    // A variable's value in a slot's value_data: the name, a zero and 32 bits.
    static std::optional<int32_t> Variable(const std::string& values, const std::string& name) {
        size_t at = 0;
        while (at < values.size() && values[at] != '\0') {
            const size_t end = values.find('\0', at);
            if (end == std::string::npos || end + 5 > values.size()) {
                break;
            }
            const auto* p = reinterpret_cast<const uint8_t*>(values.data() + end + 1);
            const int32_t value = int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
            if (values.compare(at, end - at, name) == 0) {
                return value;
            }
            at = end + 5;
        }
        return std::nullopt;
    }

    // Packs `files` (name, content) into the archive `archive` with our packer.
    void Pack(const std::filesystem::path& archive,
              const std::vector<std::pair<std::string, std::string>>& files) {
        const std::filesystem::path dir = m_root / ("pack_" + archive.filename().string());
        for (auto& [name, bytes] : files) {
            WriteFile(dir / name, bytes);
        }
        std::filesystem::create_directories(archive.parent_path());
        const std::string cmd =
            std::string(VELMOR_BIN_DIR) + "/saf pack " + dir.string() + " " + archive.string();
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }

    // A game in `folder` with the least the start needs (MinimalGameData.h): the system
    // archive, and the scripts and sounds as folders, `start` its start script. `image`
    // is the system image and the logo. The title's picture is the caller's to add.
    void MakeMinimalGame(const std::filesystem::path& folder, const std::string& start,
                         const std::string& image = MinimalSystemBmp()) {
        Pack(folder / "system.saf", {{"SYSTEM.bmp", image}});
        WriteFile(folder / "script/data/_start.txt", start);
        WriteFile(folder / "script/data/iv.txt", "");
        WriteFile(folder / "script/data/config.xml", MinimalConfigXml());
        WriteFile(folder / "script/data/brand.bmp", image);
        std::filesystem::create_directories(folder / "script/sound");
    }

    std::filesystem::path m_root; // the scratch folder
    std::filesystem::path m_game; // the game folder the runs play
    int m_timeoutSeconds = 0;     // 0: a run may take as long as it takes
    std::string m_trace;          // the last run's trace

private:
    // The last run's file of `kind` in the scratch folder: "trace.txt" for an unnamed run.
    std::filesystem::path RunFile(const std::string& kind) const {
        return m_root / ((m_run.empty() ? "" : m_run + "_") + kind + ".txt");
    }

    std::string m_name;
    std::string m_run; // the last run's name; empty for an unnamed run
    std::map<std::string, velmor::DxDraw::DecodedDib> m_shots;
};

} // namespace velmor::test
