// The sample game played headless in a process of its own, ended by a signal from this one
// as a `kill`, Ctrl+C or the end of the session would end it.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

class QuitSignalTest : public GameRun {
protected:
    QuitSignalTest() : GameRun("signal") {}

    // Starts velmor on the sample game with `replay`, with the files of an unnamed Play, but
    // without a shell between: the test holds the game's own process. The signals are taken
    // back to their defaults, as a shell leaves them, and --max-frames ends a run that no
    // signal ends with code 2.
    pid_t Launch(const std::string& replay) {
        WriteFile(m_root / "replay.txt", replay);
        std::filesystem::remove(m_root / "trace.txt"); // the last run's shows its events
        std::vector<std::string> args = {std::string(VELMOR_BIN_DIR) + "/velmor",
                                         "--headless",
                                         "--game=" + m_game.string(),
                                         "--replay=" + (m_root / "replay.txt").string(),
                                         "--trace=" + (m_root / "trace.txt").string(),
                                         "--frame-ms=16",
                                         "--max-frames=1000000"};
        std::vector<std::string> env = {"XDG_DATA_HOME=" + (m_root / "xdg").string()};
        for (char** e = environ; *e; ++e) {
            if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) {
                env.emplace_back(*e);
            }
        }
        std::vector<char*> argv, envp;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
        const std::string err = (m_root / "stderr.txt").string();
        posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            sigaddset(&defaults, signal);
        }
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &files, &attributes, argv.data(), envp.data()) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        return pid;
    }

    // Waits until the game's trace shows `event`; false when the game ended or took a minute.
    bool WaitForEvent(pid_t pid, const std::string& event) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            m_trace = ReadFile(m_root / "trace.txt");
            // A partly written last line is read whole on the next turn.
            if (FrameOf(event) >= 0) {
                return true;
            }
            if (waitpid(pid, nullptr, WNOHANG) != 0) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // The game's exit code; -1 when it did not end by itself within 30 seconds (it is killed)
    // or ended by a signal.
    int Finish(pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(20ms);
        }
        m_trace = ReadFile(m_root / "trace.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Each signal ends the game in order, at the title and on a page that waits for a click:
// the global records and the settings written, no question asked, exit code 0.
TEST_F(QuitSignalTest, TermIntAndHupEndTheGameInOrder) {
    const std::string atTitle = kToTitle + "frames 1000000\n";
    const std::string onPage = kToTitle + kNewGameOnTitle + "frames 1000000\n";
    struct Case {
        int signal;
        const char* event; // what the trace shows when the signal is sent
        const std::string& replay;
    } cases[] = {
        {SIGTERM, "title", atTitle},
        {SIGINT, "wait", onPage},
        {SIGHUP, "wait", onPage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " at " + c.event);
        std::filesystem::remove_all(m_root / "xdg");
        const pid_t pid = Launch(c.replay);
        ASSERT_GT(pid, 0);
        const bool reached = WaitForEvent(pid, c.event);
        if (reached) {
            kill(pid, c.signal);
        }
        const int code = Finish(pid);
        ASSERT_TRUE(reached) << Diagnostics();
        EXPECT_EQ(code, 0) << Diagnostics();
        // A first start writes the records once at its start, too.
        EXPECT_GE(FrameOf("globals written", FrameOf(c.event) + 1), 0) << Diagnostics();
        EXPECT_EQ(Events({"exit"}), std::vector<std::string>{"exit 0"});
        EXPECT_TRUE(Events({"msgbox", "ask"}).empty()) << "nobody is asked";
        EXPECT_NE(Ini().find("[velmor]"), std::string::npos) << Diagnostics();
    }
}

} // namespace
} // namespace velmor::test
