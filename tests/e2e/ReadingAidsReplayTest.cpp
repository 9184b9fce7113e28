// The reading aids in headless runs of the sample game's first pages: the text log holds
// exactly the messages shown, each written out before the page waits; self-voicing sends
// the title's item and the unvoiced messages, in order, to a speech service (a small SSIP
// server of the test's own on a unix socket, found through SPEECHD_ADDRESS); without a
// service the run tells so once and goes on silent.

#include "GameRun.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::test;

const std::string kClick = ClickAt(kMiddle);
// A new game and its first four pages: two of the narrator's, then two of Toko's, which
// the game voices.
const std::string kFirstPages = kPastLogo + kNewGameOnTitle + "until wait\n" + kClick +
                                "until wait\n" + kClick + "until wait\n" + kClick +
                                "until wait\nquit\n";

const std::vector<std::string> kShown = {
    "文化祭「星灯祭」の最終日。校門のアーチの向こうで、夕日が傾いていく。"
    "あと数時間で、今年のお祭りも終わりだ。",
    "チャイムが鳴り、呼び込みの声が静かになっていく。僕、水瀬湊は、片づけの手を止めて空を見上げた"
    "。",
    "【燈子】「水瀬ー！　サボってないで、こっち手伝って！　ステージ、あと三時間で始まるんだから！"
    "」",
    "【燈子】「……って、紗良を見なかった？　リハーサルの時間なのに、どこにもいないの」",
};

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        out.push_back(line);
    }
    return out;
}

// A speech service that answers as speech-dispatcher does, on a socket of its own, and keeps
// what it was asked: "LANGUAGE ja", "SPEAK <text>", "CANCEL".
class FakeSpeechService {
public:
    explicit FakeSpeechService(const std::filesystem::path& socketPath) {
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
        ::unlink(socketPath.c_str());
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 4) != 0) {
            ADD_FAILURE() << "cannot listen on " << socketPath;
        }
        m_thread = std::thread([this] { Serve(); });
    }
    ~FakeSpeechService() {
        m_stop = true;
        m_thread.join();
        ::close(m_listener);
    }
    std::vector<std::string> Requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd p{m_listener, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                if (client >= 0) {
                    Talk(client);
                    ::close(client);
                }
            }
        }
    }
    void Talk(int client) {
        std::string pending;
        std::string data; // the text of a SPEAK, line by line
        bool receiving = false;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) {
                return;
            }
            pending.append(buffer, size_t(n));
            size_t end = 0;
            while ((end = pending.find("\r\n")) != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 2);
                std::string reply;
                if (receiving) {
                    if (line == ".") {
                        receiving = false;
                        Keep("SPEAK " + data);
                        reply =
                            "225-" + std::to_string(++m_messages) + "\r\n225 OK MESSAGE QUEUED\r\n";
                    } else {
                        data += (data.empty() ? "" : "\n") +
                                (line.rfind("..", 0) == 0 ? line.substr(1) : line);
                        continue;
                    }
                } else if (Command(line) == "SPEAK") {
                    receiving = true;
                    data.clear();
                    reply = "230 OK RECEIVING DATA\r\n";
                } else if (Command(line).rfind("SET SELF LANGUAGE ", 0) == 0) {
                    Keep("LANGUAGE " + line.substr(18));
                    reply = "201 OK LANGUAGE SET\r\n";
                } else if (Command(line).rfind("SET SELF CLIENT_NAME", 0) == 0) {
                    reply = "208 OK CLIENT NAME SET\r\n";
                } else if (Command(line).rfind("CANCEL", 0) == 0) {
                    Keep("CANCEL");
                    reply = "210 OK CANCELED\r\n";
                } else if (Command(line) == "QUIT") {
                    (void)!::write(client, "231 HAPPY HACKING\r\n", 19);
                    return;
                } else {
                    reply = "200 OK\r\n";
                }
                (void)!::write(client, reply.data(), reply.size());
            }
        }
    }
    // SSIP's commands are read without regard to case.
    static std::string Command(std::string line) {
        for (char& c : line) {
            c = char(std::toupper(static_cast<unsigned char>(c)));
        }
        return line;
    }
    void Keep(const std::string& request) {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
    }

    int m_listener = -1;
    int m_messages = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

class ReadingAidsReplayTest : public GameRun {
protected:
    ReadingAidsReplayTest() : GameRun("reading_aids") {}

    void TurnOnSelfVoicing() {
        WriteFile(m_root / "xdg/tessaly/velmor_trial/velmor.ini", "[velmor]\nSelfVoicing=1\n");
    }
    void TearDown() override {
        ::unsetenv("SPEECHD_ADDRESS");
        GameRun::TearDown();
    }
};

TEST_F(ReadingAidsReplayTest, TheTextLogHoldsTheMessagesShownEachWrittenBeforeThePageWaits) {
    const auto log = m_root / "log.txt";
    ASSERT_EQ(Play(kFirstPages, "--text-log=" + log.string()), 0) << Diagnostics();
    std::vector<std::string> traced;
    for (std::string event : Events({"text "})) {
        std::string text = event.substr(6, event.size() - 7); // within the quotes
        for (size_t at; (at = text.find("\\n")) != std::string::npos;) {
            text.erase(at, 2);
        }
        traced.push_back(text);
    }
    EXPECT_EQ(traced, kShown);
    EXPECT_EQ(SplitLines(ReadFile(log)), kShown);

    // The trace and the log written into one pipe, each line as it goes out: every message's
    // line comes after its "text" and before the "wait" of its page.
    // A data folder of its own, so that the second run starts as the first did.
    const std::string cmd = "XDG_DATA_HOME=" + (m_root / "xdg2").string() + " " + VELMOR_BIN_DIR +
                            "/velmor --headless --game=" + m_game.string() +
                            " --replay=" + (m_root / "replay.txt").string() +
                            " --trace=/dev/stdout --text-log=/dev/stdout 2>/dev/null </dev/null";
    std::FILE* pipe = ::popen(cmd.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string both;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        both.append(buffer, n);
    }
    ASSERT_EQ(::pclose(pipe), 0);
    std::vector<std::string> order; // "text", the log's lines, "wait"
    for (const std::string& line : SplitLines(both)) {
        const std::string event = line.substr(line.find(' ') + 1);
        if (line.rfind('F', 0) != 0) {
            order.push_back(line);
        } else if (event.rfind("text ", 0) == 0 || event == "wait") {
            order.push_back(event.substr(0, 4));
        }
    }
    std::vector<std::string> expected;
    for (const std::string& shown : kShown) {
        expected.insert(expected.end(), {"text", shown, "wait"});
    }
    EXPECT_EQ(order, expected) << both;
}

TEST_F(ReadingAidsReplayTest, SelfVoicingSendsTheTitleItemAndTheUnvoicedMessagesInOrder) {
    const auto socket = m_root / "speechd.sock";
    FakeSpeechService service(socket);
    ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket.string()).c_str(), 1);
    TurnOnSelfVoicing();
    ASSERT_EQ(Play(kFirstPages, "--speech-service"), 0) << Diagnostics();
    const std::vector<std::string> spoken = {
        "はじめから",
        "文化祭「星灯祭」の最終日。校門のアーチの向こうで、夕日が傾いていく。"
        "あと数時間で、今年のお祭りも終わりだ。",
        "チャイムが鳴り、呼び込みの声が静かになっていく。僕、水瀬湊は、片づけの手を止めて空を見上げ"
        "た。",
    };
    std::vector<std::string> traced;
    for (const std::string& event : Events({"speak "})) {
        traced.push_back(event.substr(7, event.size() - 8));
    }
    EXPECT_EQ(traced, spoken);
    std::vector<std::string> received;
    for (const std::string& request : service.Requests()) {
        if (request.rfind("SPEAK ", 0) == 0) {
            received.push_back(request.substr(6));
        }
    }
    EXPECT_EQ(received, spoken);
    const std::vector<std::string> requests = service.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front(), "LANGUAGE ja");
    // Each page the player leaves stops its speech before the next is spoken.
    size_t cancels = 0;
    for (const std::string& request : requests) {
        cancels += request == "CANCEL";
    }
    EXPECT_GE(cancels, 2u);
    EXPECT_EQ(Events({"msgbox"}), std::vector<std::string>{});
}

TEST_F(ReadingAidsReplayTest, WithoutASpeechServiceTheRunTellsOnceAndGoesOnSilent) {
    ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + (m_root / "nobody.sock").string()).c_str(), 1);
    TurnOnSelfVoicing();
    ASSERT_EQ(Play(kFirstPages, "--speech-service"), 0) << Diagnostics();
    EXPECT_EQ(Events({"msgbox"}),
              std::vector<std::string>{"msgbox \"読み上げサービス（speech-dispatcher）に接続できま"
                                       "せん。読み上げなしで続けます。\" -> ok"});
    EXPECT_EQ(Events({"debug self-voicing"}).size(), 1u) << Trace();
    EXPECT_EQ(Events({"speak"}), std::vector<std::string>{});
    EXPECT_EQ(Events({"text"}).size(), kShown.size()); // the game went on
}

} // namespace
