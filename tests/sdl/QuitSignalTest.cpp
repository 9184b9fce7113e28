// SIGTERM, SIGINT and SIGHUP on the window backend: SDL leaves them to the program, a box or
// dialog open when one arrives closes as Escape would close it, and the game ends in order
// without asking.
#include "SdlTestWindow.h"

#include "main/App.h"
#include "platform/DialogModel.h"
#include "platform/Host.h"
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
#include <vector>

namespace velmor::sdltest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Ev = SyntheticEvents;

// SDL would take SIGINT and SIGTERM for a close request, which asks the player.
TEST(SdlSignalStartTest, SdlLeavesTheSignalsToTheProgram) {
    UseDummyDisplay();
    struct sigaction byDefault {
    }, before[2]{};
    byDefault.sa_handler = SIG_DFL;
    const int signals[] = {SIGINT, SIGTERM};
    for (int i = 0; i < 2; ++i) {
        sigaction(signals[i], &byDefault, &before[i]);
    }
    std::string error;
    auto platform = SdlPlatform::Create(error);
    ASSERT_TRUE(platform) << error;
    for (int i = 0; i < 2; ++i) {
        struct sigaction now {};
        sigaction(signals[i], nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << strsignal(signals[i]);
        sigaction(signals[i], &before[i], nullptr);
    }
}

class SdlQuitSignalTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        InstallQuitSignals();
        ClearQuitSignal();
    }
    void TearDown() override {
        platform->SetModalFrameHook(nullptr);
        ClearQuitSignal();
    }

    // Sends SIGTERM to the process at the third frame of the open box or dialog (from the
    // process, so any of its threads may take it); a view still open is answered with Enter
    // every 300 frames, and the test fails.
    void SignalAtThirdFrame() {
        m_frames = 0;
        platform->SetModalFrameHook([this] {
            if (++m_frames == 3) {
                kill(getpid(), SIGTERM);
            } else if (m_frames % 300 == 0) {
                ADD_FAILURE() << "the view stayed open after the signal";
                Ev::Stroke(ScancodeFromName("Return"));
            }
        });
    }
    int m_frames = 0;
};

TEST_F(SdlQuitSignalTest, ASignalClosesTheOpenBoxWithTheAnswerOfEscapeAndLaterBoxesAtOnce) {
    const std::pair<unsigned, int> cases[] = {
        {mb::kYesNo | mb::kIconQuestion, IDNO}, // the default button is "yes"
        {mb::kYesNoCancel, IDCANCEL},
        {mb::kOk, IDOK},
        {mb::kAbortRetryIgnore | mb::kDefButton2, IDABORT}, // Escape cannot close it
    };
    for (auto [flags, answer] : cases) {
        SCOPED_TRACE(flags);
        ClearQuitSignal();
        SignalAtThirdFrame();
        EXPECT_EQ(platform->MessageBox(u"終了してもよろしいですか？", u"終了", flags), answer);
        EXPECT_GE(m_frames, 3);
        // Until the game has ended, a box asks nothing: it answers without a frame.
        m_frames = 0;
        EXPECT_EQ(platform->MessageBox(u"上書きしますか？", u"確認", flags), answer);
        EXPECT_EQ(m_frames, 0);
    }
}

// A dialog that notes its commands; OK asks a question first, as the save dialog asks before
// it overwrites a slot, and ends the dialog only on "yes".
class AskingDialog : public DialogModel {
public:
    void OnOpen() override {
        caption = u"セーブ";
        AddOkButton(*this);
    }
    void OnCommand(int id) override {
        commands.push_back(id);
        if (id == kDialogOk) {
            answer = platform->MessageBox(u"上書きしますか？", u"確認", mb::kYesNo);
            if (answer == IDYES) {
                End(kDialogOk);
            }
            return;
        }
        End(id);
    }
    Platform* platform = nullptr;
    std::vector<int> commands;
    int answer = 0;
};

TEST_F(SdlQuitSignalTest, ASignalCancelsTheOpenDialogThroughItsModelAfterItsBox) {
    AskingDialog dialog;
    dialog.platform = platform.get();
    Ev::StrokeAfter(ScancodeFromName("Return"), 150); // OK: the question opens
    m_frames = 0;
    int dialogFrames = 0;
    platform->SetModalFrameHook([&] {
        // The question's frames count from its first.
        if (!platform->TopDialog() && ++m_frames == 3) {
            kill(getpid(), SIGTERM);
        } else if (++dialogFrames % 600 == 0) {
            ADD_FAILURE() << "a view stayed open after the signal";
            Ev::Stroke(ScancodeFromName("Escape"));
        }
    });
    EXPECT_EQ(platform->RunDialog(dialog), kDialogCancel);
    EXPECT_EQ(dialog.answer, IDNO);
    EXPECT_EQ(dialog.commands, (std::vector<int>{kDialogOk, kDialogCancel}))
        << "the model puts back what it changed on cancel";
    EXPECT_FALSE(platform->TopDialog());

    // Opened after the signal, a dialog is cancelled the same way without being shown.
    AskingDialog later;
    later.platform = platform.get();
    SignalAtThirdFrame();
    m_frames = 0;
    EXPECT_EQ(platform->RunDialog(later), kDialogCancel);
    EXPECT_EQ(later.commands, std::vector<int>{kDialogCancel});
    EXPECT_EQ(m_frames, 0);
}

// --- the whole game, in a child process of its own ---

// Exit codes of the child that plays the game, besides the game's own.
constexpr int kNoPlatform = 90;
constexpr int kNoTitle = 91;   // the title never appeared
constexpr int kAsked = 92;     // a box was shown where none should be
constexpr int kNotAsked = 93;  // the close question never opened
constexpr int kNoGlobals = 94; // the global records were not written

// Watches the trace on the game's thread for the title and the global records written.
class TraceWatch final : public TraceSink {
public:
    void TraceLine(std::string_view line) override {
        if (line.ends_with(" title")) {
            title = true;
        } else if (line.ends_with(" globals written")) {
            globals = true;
        }
    }
    std::atomic<bool> title{false}, globals{false};
};

// The game with the window under the dummy display, as the program starts it (the signals
// taken before SDL starts): the logo is clicked away, and at the title the process is sent
// SIGTERM, or with `closeFirst` the window's close button is pressed and SIGTERM arrives
// while the close question is open. Returns the game's exit code, or one of the codes above.
int PlayUntilSignalled(const fs::path& game, const fs::path& dataHome, bool closeFirst) {
    InstallQuitSignals();
    UseDummyDisplay();
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    std::string error;
    std::unique_ptr<SdlPlatform> platform = SdlPlatform::Create(error);
    if (!platform) {
        return kNoPlatform;
    }
    SetPlatform(platform.get());
    TraceWatch watch;
    platform->AddTraceSink(watch);
    int boxFrames = 0;
    platform->SetModalFrameHook([&] {
        if (++boxFrames == 3) {
            kill(getpid(), SIGTERM);
        }
    });
    std::thread player([&watch, closeFirst] {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!watch.title && std::chrono::steady_clock::now() < deadline) {
            Ev::Motion(10, 40); // the logo
            Ev::Button(0, true, 10, 40);
            std::this_thread::sleep_for(50ms);
            Ev::Button(0, false, 10, 40);
            std::this_thread::sleep_for(50ms);
        }
        if (!watch.title) {
            return;
        }
        if (closeFirst) {
            Ev::WindowEvent(Ev::Window::Close);
        } else {
            kill(getpid(), SIGTERM);
        }
    });
    AppOptions options;
    options.tokens = {"velmor", "-W"};
    options.gameFolder = game.string() + "/";
    int code = RunApplication(options);
    player.join();
    platform->RemoveTraceSink(watch);
    SetPlatform(nullptr);
    if (!watch.title) {
        return kNoTitle;
    }
    if ((boxFrames > 0) != closeFirst) {
        return closeFirst ? kNotAsked : kAsked;
    }
    return watch.globals ? code : kNoGlobals;
}

TEST(SdlQuitSignalGameTest, ASignalEndsTheGameInOrderAtTheTitleAndUnderTheCloseQuestion) {
    const velmor::test::ScratchFolder scratch("velmor_sdl_signal");
    const fs::path& root = scratch.Path();
    const fs::path game = root / "game";
    std::string error;
    ASSERT_TRUE(WriteMinimalGame(root, "テスト\n", error)) << error;

    for (bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "under the close question" : "at the title");
        const fs::path data = root / (closeFirst ? "xdg-close" : "xdg-title");
        // The engine keeps process-wide state and enters the game folder: it plays in a
        // child, which is killed if the signal does not end it.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            _exit(PlayUntilSignalled(game, data, closeFirst));
        }
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                FAIL() << "the game did not end after the signal";
            }
            std::this_thread::sleep_for(50ms);
        }
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(fs::exists(data / "tessaly/velmor_trial/velmor.ini")) << "settings written";
    }
}

} // namespace
} // namespace velmor::sdltest
