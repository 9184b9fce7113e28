// A headless run with --audio: a small game whose script starts its music with ".WAV" and
// stops it with ".WAV 00" writes the run's whole mix, and the file holds the music while it
// plays and silence once it is stopped.

#include "GameRun.h"
#include "SoundEncoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace velmor::test;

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

class AudioRunTest : public GameRun {
protected:
    AudioRunTest() : GameRun("audio") {}

    void SetUp() override {
        GameRun::SetUp();
        m_game = m_root / "game";
        // The music plays for the first page; the second page comes after ".WAV 00" and
        // waits for ever.
        const std::string text = "\x83\x65\x83\x58\x83\x67"; // テスト in Shift-JIS
        MakeMinimalGame(m_game,
                        ".WAV M1\n" + text + "\n\n.WAV 00\n" + text + "\n\n.LAB LOOP\n.JMP LOOP\n",
                        BlackBmp());
        WriteFile(m_game / "script/data/title/title.bmp", BlackBmp());
        WriteFile(m_game / "script/sound/bgm/M1.ogg", ToneOgg());
    }
};

// The frames of the mix that frame `f` of a 16 ms run starts at, at 44.1 kHz.
size_t MixFrameAt(long f) {
    return static_cast<size_t>(f) * 44100 * 16 / 1000;
}

TEST_F(AudioRunTest, TheMixHoldsTheMusicWhileItPlaysAndSilenceAfterWav00) {
    ASSERT_EQ(
        Play(kMinimalGameStart + "until wait\nframes 60\nclick\nuntil stop 0\nframes 60\nquit\n",
             "--audio=" + (m_root / "mix.wav").string()),
        0)
        << Diagnostics();
    const long started = FrameOf("sound 0 bgm/M1.ogg");
    ASSERT_GE(started, 0) << m_trace;
    const long stopped = FrameOf("stop 0");
    const long exited = FrameOf("exit 0");
    ASSERT_GT(stopped, started + 30) << m_trace;
    ASSERT_GT(exited, stopped + 30) << m_trace;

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
