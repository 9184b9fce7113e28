// The engine with the SDL backend under the dummy display, playing a script that jumps
// in a circle and never reaches a page wait: the window still answers, so its close
// button asks the close question, and "yes" ends the game in order.
#include "SdlTestWindow.h"

#include "main/App.h"
#include "platform/TraceSink.h"
#include "platform/sdl/SdlKeyMap.h"
#include "platform/sdl/SyntheticEvents.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include "MinimalSdlGame.h"
#include <atomic>
#include <chrono>
#include <csignal>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velmor::sdltest {
namespace {

namespace fs = std::filesystem;
using Ev = SyntheticEvents;

// Exit codes of the child that plays the game.
constexpr int kNoPlatform = 90;
constexpr int kNoBox = 91;       // the game ended without asking
constexpr int kNoTitleItem = 92; // the title's start item was never chosen

// Watches the trace on the game's thread for the title and the item chosen on it; the
// menu bar's height is taken there too, where the window lives.
class TitleWatch final : public TraceSink {
public:
    explicit TitleWatch(const SdlPlatform& platform) : m_platform(platform) {}
    void TraceLine(std::string_view line) override {
        if (line.find(" title-item ") != std::string_view::npos) {
            chosen = true;
        } else if (line.ends_with(" title")) {
            bar = m_platform.MenuBarHeight();
            title = true;
        }
    }
    std::atomic<bool> title{false}, chosen{false};
    std::atomic<int> bar{0};

private:
    const SdlPlatform& m_platform;
};

// A left click at (x, y) of the window, pressed and released in frames of their own as a
// hand would.
void Click(int x, int y) {
    using namespace std::chrono_literals;
    Ev::Motion(x, y);
    std::this_thread::sleep_for(50ms);
    Ev::Button(0, true, x, y);
    std::this_thread::sleep_for(50ms);
    Ev::Button(0, false, x, y);
}

// The game, in this process: the logo is clicked away, the title's start item chosen, and
// once the script is looping the window's close button is pressed; the box that asks is
// answered "yes" (Left moves the focus from the default "no"). Returns the process's exit
// code, or kNoBox when no box was shown.
int PlayAndClose(const fs::path& game, const fs::path& dataHome) {
    UseDummyDisplay();
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    std::string error;
    std::unique_ptr<SdlPlatform> platform = SdlPlatform::Create(error);
    if (!platform) {
        return kNoPlatform;
    }
    SetPlatform(platform.get());
    TitleWatch watch(*platform);
    platform->AddTraceSink(watch);
    int boxFrames = 0;
    // The box's keyboard navigation sees a key only while it is held across a frame.
    platform->SetModalFrameHook([&] {
        ++boxFrames;
        if (boxFrames == 2 || boxFrames == 3) {
            Ev::Key(ScancodeFromName("Left"), boxFrames == 2);
        } else if (boxFrames == 8) {
            Ev::Stroke(ScancodeFromName("Return"));
        }
    });
    std::thread closer([&watch] {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!watch.title && std::chrono::steady_clock::now() < deadline) {
            Click(10, 40); // the logo
            std::this_thread::sleep_for(100ms);
        }
        // The title's start item lies in its second slot from the menu's place (1, 2);
        // its items answer once the title has faded in.
        while (!watch.chosen && std::chrono::steady_clock::now() < deadline) {
            Click(100, watch.bar + 70);
            std::this_thread::sleep_for(100ms);
        }
        // The script runs its loop now, which never waits for the player.
        std::this_thread::sleep_for(300ms);
        Ev::WindowEvent(Ev::Window::Close);
    });
    AppOptions options;
    options.tokens = {"velmor", "-W"};
    options.gameFolder = game.string() + "/";
    int code = RunApplication(options);
    closer.join();
    platform->RemoveTraceSink(watch);
    SetPlatform(nullptr);
    if (!watch.chosen) {
        return kNoTitleItem;
    }
    return boxFrames == 0 ? kNoBox : code;
}

TEST(EndlessScriptTest, TheCloseButtonStillEndsALoopThatNeverWaits) {
    const velmor::test::ScratchFolder scratch("velmor_sdl_endless");
    const fs::path& root = scratch.Path();
    fs::path game = root / "game";
    std::string error;
    ASSERT_TRUE(WriteMinimalGame(root, "\n.LAB LOOP\n.JMP LOOP\n", error)) << error;

    // The engine keeps process-wide state and enters the game folder: it plays in a
    // child, which is killed if the loop does not let it go.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(PlayAndClose(game, root / "xdg"));
    }
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the game did not end after the close question";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(root / "xdg/tessaly/velmor_trial/velmor.ini")) << "settings written";
}

} // namespace
} // namespace velmor::sdltest
