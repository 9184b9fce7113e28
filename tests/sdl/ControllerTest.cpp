// The engine with the SDL backend under the dummy display and a game controller made up
// with SDL's virtual joysticks, connected once the title shows: the d-pad lights "はじめから"
// and A starts the game, B hides the message window and shows it again, and the controller
// pulled out in the middle of the game leaves the keyboard working.
#include "SdlTestWindow.h"

#include "main/App.h"
#include "platform/PadNames.h"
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
#include <fstream>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velmor::sdltest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Ev = SyntheticEvents;

constexpr int kNoPlatform = 90;

// Every trace line of the run, for the test thread to wait on.
class TraceLog final : public TraceSink {
public:
    void TraceLine(std::string_view line) override {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(line);
    }
    // Whether a line after the first `from` lines ends with `event`; its index in `at`.
    bool Has(const std::string& event, size_t from = 0, size_t* at = nullptr) {
        std::lock_guard lock(m_mutex);
        for (size_t i = from; i < m_lines.size(); ++i) {
            if (m_lines[i].size() >= event.size() &&
                m_lines[i].compare(m_lines[i].size() - event.size(), event.size(), event) == 0) {
                if (at) {
                    *at = i;
                }
                return true;
            }
        }
        return false;
    }
    // Waits up to 20 seconds for Has(event, from).
    bool WaitFor(const std::string& event, size_t from = 0, size_t* at = nullptr) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Has(event, from, at)) {
                return true;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    size_t Size() {
        std::lock_guard lock(m_mutex);
        return m_lines.size();
    }
    void WriteTo(const fs::path& file) {
        std::lock_guard lock(m_mutex);
        std::ofstream out(file);
        for (const std::string& line : m_lines) {
            out << line << '\n';
        }
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// A button pressed and released, each held over frames of their own as a hand holds it.
void Press(VirtualController& pad, int button) {
    pad.SetButton(button, true);
    std::this_thread::sleep_for(120ms);
    pad.SetButton(button, false);
    std::this_thread::sleep_for(120ms);
}

// The player: the logo clicked away; on the title the controller comes, the d-pad lights
// "はじめから" and A starts; at the page wait B hides the window and B shows it again; the
// controller goes, and Return (the keyboard) goes on to the next page; then F12.
void Player(TraceLog& log, std::atomic<bool>& done) {
    VirtualController pad;
    for (int i = 0; i < 100 && !log.Has(" title"); ++i) {
        Ev::Motion(10, 40);
        Ev::Button(0, true, 10, 40);
        std::this_thread::sleep_for(50ms);
        Ev::Button(0, false, 10, 40);
        std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(600ms); // the title fades in
    if (pad.Attach()) {
        std::this_thread::sleep_for(300ms);
        Press(pad, pad::kDpadDown);
        Press(pad, pad::kA);
        size_t wait = 0;
        if (log.WaitFor(" wait", 0, &wait)) {
            Press(pad, pad::kB);
            log.WaitFor(" window close", wait);
            Press(pad, pad::kB);
            log.WaitFor(" window open", wait + 1);
            std::this_thread::sleep_for(200ms);
            pad.Detach();
            std::this_thread::sleep_for(300ms);
            Ev::Stroke(ScancodeFromName("Return"));
            log.WaitFor(" page 1", wait);
        }
    }
    std::this_thread::sleep_for(200ms);
    Ev::Stroke(ScancodeFromName("F12"));
    done = true;
}

int Play(const fs::path& game, const fs::path& root) {
    UseDummyDisplay();
    // The dummy display gives no window the keyboard's focus, without which SDL holds back
    // a controller's events.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    std::string error;
    std::unique_ptr<SdlPlatform> platform = SdlPlatform::Create(error);
    if (!platform) {
        return kNoPlatform;
    }
    SetPlatform(platform.get());
    TraceLog log;
    platform->AddTraceSink(log);
    std::atomic<bool> done{false};
    std::thread player([&] { Player(log, done); });
    AppOptions options;
    options.tokens = {"velmor", "-W", "-S"};
    options.gameFolder = game.string() + "/";
    const int code = RunApplication(options);
    player.join();
    platform->RemoveTraceSink(log);
    log.WriteTo(root / "trace.txt");
    SetPlatform(nullptr);
    return code;
}

TEST(ControllerTest, DpadAndAStartTheGameBHidesTheWindowAndThePadCanComeAndGo) {
    const velmor::test::ScratchFolder scratch("velmor_sdl_controller");
    const fs::path& root = scratch.Path();
    std::string error;
    const std::string text = "\x83\x65\x83\x58\x83\x67"; // テスト in Shift-JIS
    ASSERT_TRUE(WriteMinimalGame(root, text + "\n\n" + text + "\n\n" + text + "\n\n", error))
        << error;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(Play(root / "game", root));
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 90s;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the game did not end";
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string trace = velmor::test::ReadFile(root / "trace.txt");
    // The events in order: the start by the controller, the window hidden and shown by B,
    // and the keyboard's next page after the controller went.
    size_t at = 0;
    for (const char* event :
         {" title-item 1", " wait", " window close", " window open", " page 1", " wait"}) {
        const size_t found = trace.find(event, at);
        ASSERT_NE(found, std::string::npos) << event << " missing after " << at << "\n" << trace;
        at = found;
    }
}

} // namespace
} // namespace velmor::sdltest
