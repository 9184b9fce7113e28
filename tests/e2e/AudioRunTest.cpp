// A headless run with --audio: a small game whose script starts its music with ".WAV" and
// stops it with ".WAV 00" writes the run's whole mix, and the file holds the music while it
// plays and silence once it is stopped.

#include "SoundEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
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

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void Put(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>(v >> (8 * i));
    }
}

uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = v << 8 | static_cast<uint8_t>(b[at + i]);
    }
    return v;
}

// A black 800 × 600 24-bit BMP for the system image and the logo.
std::string BlackBmp() {
    const uint32_t pixels = 800 * 600 * 3;
    std::string b = "BM";
    Put(b, 54 + pixels, 4);
    Put(b, 0, 4);
    Put(b, 54, 4);
    Put(b, 40, 4);
    Put(b, 800, 4);
    Put(b, 600, 4);
    Put(b, 1, 2);
    Put(b, 24, 2);
    for (uint32_t v : {0u, pixels, 2835u, 2835u, 0u, 0u}) {
        Put(b, v, 4);
    }
    return b + std::string(pixels, '\0');
}

// Three seconds of a 440 Hz tone at half scale, 44.1 kHz stereo.
std::string ToneOgg() {
    const size_t frames = 3 * 44100;
    velmor::mksample::SoundBuffer buffer(2, frames, true);
    buffer.rate = 44100;
    for (size_t i = 0; i < frames; ++i) {
        const float v = 0.5f * static_cast<float>(std::sin(2 * M_PI * 440.0 * i / 44100));
        buffer.At(i, 0) = v;
        buffer.At(i, 1) = v;
    }
    std::vector<uint8_t> ogg = velmor::mksample::EncodeOggVorbis(buffer, 0.3f, 7);
    return std::string(ogg.begin(), ogg.end());
}

// The frame of the first trace line that ends with `event`; -1 when none does.
long FrameOf(const std::string& trace, const std::string& event) {
    std::smatch m;
    if (std::regex_search(trace, m, std::regex("F([0-9]+) " + event + "\n"))) {
        return std::stol(m[1]);
    }
    return -1;
}

class AudioRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::path(::testing::TempDir()) /
                 ("velmor_e2e_audio_" + std::to_string(::getpid())); // runs may share the folder
        fs::remove_all(m_root);
        m_game = m_root / "game";
        fs::path system = m_root / "system";
        WriteFile(system / "SYSTEM.bmp", BlackBmp());
        fs::create_directories(m_game);
        std::string cmd = std::string(VELMOR_BIN_DIR) + "/saf pack " + system.string() + " " +
                          (m_game / "system.saf").string();
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        // The music plays for the first page; the second page comes after ".WAV 00" and
        // waits for ever.
        const std::string text = "\x83\x65\x83\x58\x83\x67"; // テスト in Shift-JIS
        WriteFile(m_game / "script/data/_start.txt",
                  ".WAV M1\n" + text + "\n\n.WAV 00\n" + text + "\n\n.LAB LOOP\n.JMP LOOP\n");
        WriteFile(m_game / "script/data/iv.txt", "");
        WriteFile(m_game / "script/data/brand.bmp", BlackBmp());       // the logo before the game
        WriteFile(m_game / "script/data/title/title.bmp", BlackBmp()); // and the title
        WriteFile(m_game / "script/data/config.xml",
                  "<config><system><name first='a' last='b'/><title menu='1,2'/>"
                  "<ending credit='0'/><chr/><chl/></system></config>");
        WriteFile(m_game / "script/sound/bgm/M1.ogg", ToneOgg());
    }
    void TearDown() override { fs::remove_all(m_root); }

    int Run(const std::string& replay) {
        WriteFile(m_root / "replay.txt", replay);
        std::string cmd = "XDG_DATA_HOME=" + (m_root / "xdg").string() + " " + VELMOR_BIN_DIR +
                          "/velmor --headless --game=" + m_game.string() +
                          " --replay=" + (m_root / "replay.txt").string() +
                          " --trace=" + (m_root / "trace.txt").string() +
                          " --audio=" + (m_root / "mix.wav").string() + " </dev/null 2>" +
                          (m_root / "stderr.txt").string();
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path m_root;
    fs::path m_game;
};

// The frames of the mix that frame `f` of a 16 ms run starts at, at 44.1 kHz.
size_t MixFrameAt(long f) {
    return static_cast<size_t>(f) * 44100 * 16 / 1000;
}

TEST_F(AudioRunTest, TheMixHoldsTheMusicWhileItPlaysAndSilenceAfterWav00) {
    // The title's start item lies in its second slot from the menu's place (1, 2).
    ASSERT_EQ(Run("until title\nframes 20\nclick 100 70\n"
                  "until wait\nframes 60\nclick\nuntil stop 0\nframes 60\nquit\n"),
              0)
        << ReadFile(m_root / "stderr.txt") << ReadFile(m_root / "trace.txt");
    const std::string trace = ReadFile(m_root / "trace.txt");
    const long started = FrameOf(trace, "sound 0 bgm/M1.ogg");
    ASSERT_GE(started, 0) << trace;
    const long stopped = FrameOf(trace, "stop 0");
    const long exited = FrameOf(trace, "exit 0");
    ASSERT_GT(stopped, started + 30) << trace;
    ASSERT_GT(exited, stopped + 30) << trace;

    const std::string wav = ReadFile(m_root / "mix.wav");
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le(wav, 22, 2), 2u);
    EXPECT_EQ(Le(wav, 24, 4), 44100u);
    EXPECT_EQ(Le(wav, 34, 2), 16u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    const size_t frames = Le(wav, 40, 4) / 4;
    ASSERT_EQ(wav.size(), 44 + 4 * frames);
    EXPECT_EQ(Le(wav, 4, 4), 36 + 4 * frames);
    EXPECT_EQ(frames, MixFrameAt(exited)) << "one frame's milliseconds of mix each frame";

    auto sample = [&](size_t frame, int side) {
        return static_cast<int16_t>(Le(wav, 44 + 4 * frame + 2 * side, 2));
    };
    auto peak = [&](size_t from, size_t to) {
        int p = 0;
        for (size_t f = from; f < to; ++f) {
            p = std::max({p, std::abs(int(sample(f, 0))), std::abs(int(sample(f, 1)))});
        }
        return p;
    };
    EXPECT_EQ(peak(0, MixFrameAt(started)), 0) << "silence before the music";
    // Every 50 ms while the music plays holds the tone.
    for (size_t f = MixFrameAt(started + 1); f + 2205 <= MixFrameAt(stopped); f += 2205) {
        ASSERT_GT(peak(f, f + 2205), 500) << "music missing at mix frame " << f;
    }
    EXPECT_EQ(peak(MixFrameAt(stopped), frames), 0) << "silence after .WAV 00";
}

} // namespace
