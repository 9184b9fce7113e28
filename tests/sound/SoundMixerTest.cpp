// The mixer and its buffers on hand-written PCM: sums that saturate, volume, pan and master
// volume in hundredths of a decibel, resampling to the output rate, one-shot and looping play,
// locked regions, and the volume scale of the game's levels.
#include "sound/SoundMixer.h"
#include "sound/Attenuation.h"
#include "sound/SecondaryBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace velmor::test {
namespace {

WAVEFORMATEX Pcm(uint16_t channels, uint32_t rate, uint16_t bits = 16) {
    WAVEFORMATEX f;
    f.wFormatTag = 1;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<uint16_t>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// A buffer holding `samples` (interleaved, in the format's sample size), playing.
ComPtr<SecondaryBuffer> Playing(SoundMixer& mixer, const WAVEFORMATEX& format,
                                const std::vector<int16_t>& samples, bool loop = true) {
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * format.wBitsPerSample / 8);
    ComPtr<SecondaryBuffer> buffer = mixer.CreateBuffer(format, bytes);
    EXPECT_TRUE(buffer);
    void* piece = nullptr;
    uint32_t n = 0;
    EXPECT_EQ(buffer->Lock(0, 0, &piece, &n, nullptr, nullptr, dsb::kLockEntireBuffer), kDsOk);
    if (format.wBitsPerSample == 16) {
        std::memcpy(piece, samples.data(), n);
    } else {
        for (uint32_t i = 0; i < n; ++i) {
            static_cast<uint8_t*>(piece)[i] = static_cast<uint8_t>(samples[i]);
        }
    }
    buffer->Unlock(piece, n, nullptr, 0);
    buffer->Play(loop ? dsb::kPlayLooping : 0);
    return buffer;
}

std::vector<int16_t> Mix(SoundMixer& mixer, size_t frames) {
    std::vector<int16_t> out(2 * frames, 12345);
    mixer.Mix(out.data(), frames);
    return out;
}

TEST(Attenuation, LevelsBecomeHundredthsOfADecibel) {
    const std::pair<int, int32_t> rows[] = {{-5, -10000}, {0, -10000}, {1, -2406}, {128, -299},
                                            {254, -1},    {255, 0},    {300, 0}};
    for (const auto& [level, volume] : rows) {
        EXPECT_EQ(VolumeToAttenuation(level), volume) << level;
    }
    EXPECT_EQ(AttenuationToGain(-10000), 0.0);
    EXPECT_EQ(AttenuationToGain(0), 1.0);
    EXPECT_NEAR(AttenuationToGain(-600), 0.501187, 1e-6); // -6 dB
}

// Two loud buffers add up past the 16-bit range and are clipped, not wrapped.
TEST(SoundMixer, SumsSaturate) {
    auto mixer = SoundMixer::Create(44100);
    auto a = Playing(*mixer, Pcm(2, 44100), {30000, -30000, 1000, -1000});
    auto b = Playing(*mixer, Pcm(2, 44100), {30000, -30000, 2000, -2000});
    const std::vector<int16_t> out = Mix(*mixer, 4);
    EXPECT_EQ(out, (std::vector<int16_t>{32767, -32768, 3000, -3000, 32767, -32768, 3000, -3000}));
}

struct GainCase {
    int32_t volume;
    int32_t pan;
    int32_t master;
    int16_t left;
    int16_t right;
};

class MixerGains : public ::testing::TestWithParam<GainCase> {};

// Volume and master volume lower both sides; the pan lowers only the side away from it.
TEST_P(MixerGains, FollowVolumePanAndMaster) {
    const GainCase c = GetParam();
    auto mixer = SoundMixer::Create(22050);
    auto buffer = Playing(*mixer, Pcm(1, 22050), {20000, 20000});
    EXPECT_EQ(buffer->SetVolume(c.volume), kDsOk);
    EXPECT_EQ(buffer->SetPan(c.pan), kDsOk);
    mixer->SetMasterVolume(c.master);
    const std::vector<int16_t> out = Mix(*mixer, 2);
    EXPECT_NEAR(out[0], c.left, 1);
    EXPECT_NEAR(out[1], c.right, 1);
    EXPECT_EQ(out[2], out[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Gains, MixerGains,
    ::testing::Values(GainCase{0, 0, 0, 20000, 20000}, GainCase{-600, 0, 0, 10024, 10024},
                      GainCase{-10000, 0, 0, 0, 0}, GainCase{0, 10000, 0, 0, 20000},
                      GainCase{0, -3000, 0, 20000, 632}, GainCase{0, 600, 0, 10024, 20000},
                      GainCase{0, 0, -600, 10024, 10024}, GainCase{0, 0, -10000, 0, 0}));

// A 22,050 Hz buffer on a 44,100 Hz output: every other output frame is a source frame and
// the ones between lie halfway, and after the last frame a looping buffer leads back into its
// first.
TEST(SoundMixer, ResamplesToTheOutputRate) {
    auto mixer = SoundMixer::Create(44100);
    auto buffer = Playing(*mixer, Pcm(1, 22050), {0, 1000, -3000, 4000});
    const std::vector<int16_t> out = Mix(*mixer, 10);
    const std::vector<int16_t> left{0, 500, 1000, -1000, -3000, 500, 4000, 2000, 0, 500};
    for (size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(out[2 * i], left[i]) << i;
        EXPECT_EQ(out[2 * i + 1], left[i]) << i;
    }
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 2u * 1); // 10 output frames = 5 source frames, one past the loop's start

    // The buffer's frequency overrides its format's rate: at 44,100 it plays frame by frame.
    EXPECT_EQ(buffer->SetFrequency(44100), kDsOk);
    buffer->SetCurrentPosition(0);
    const std::vector<int16_t> straight = Mix(*mixer, 4);
    EXPECT_EQ(straight, (std::vector<int16_t>{0, 0, 1000, 1000, -3000, -3000, 4000, 4000}));
}

// A sine keeps its pitch through the resampler: 1 kHz at 11,025 Hz still crosses zero 2,000
// times a second at 44,100 Hz.
TEST(SoundMixer, ResampledToneKeepsItsPitch) {
    std::vector<int16_t> sine(11025);
    for (size_t i = 0; i < sine.size(); ++i) {
        sine[i] = static_cast<int16_t>(
            std::lround(16000 * std::sin(2 * M_PI * 1000 * (i + 0.5) / 11025)));
    }
    auto mixer = SoundMixer::Create(44100);
    auto buffer = Playing(*mixer, Pcm(1, 11025), sine);
    const std::vector<int16_t> out = Mix(*mixer, 44100);
    int crossings = 0;
    for (size_t i = 1; i < 44100; ++i) {
        crossings += (out[2 * i - 2] < 0) != (out[2 * i] < 0);
    }
    EXPECT_NEAR(crossings, 2000, 2);
}

// Eight-bit samples are unsigned around 128; a one-shot buffer stops at its end.
TEST(SoundMixer, OneShotEightBitBufferStopsAtItsEnd) {
    auto mixer = SoundMixer::Create(8000);
    auto buffer = Playing(*mixer, Pcm(2, 8000, 8), {128 + 64, 128 - 64, 255, 0}, false);
    const std::vector<int16_t> out = Mix(*mixer, 4);
    EXPECT_EQ(out, (std::vector<int16_t>{16384, -16384, 32512, -32768, 0, 0, 0, 0}));
    uint32_t status = 99;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);
}

// The bytes of a locked region belong to the writer: the mixer plays silence over them (and
// moves on), and plays them once they are unlocked. A region past the end wraps to the start.
TEST(SecondaryBuffer, LockedRegionIsNotPlayed) {
    auto mixer = SoundMixer::Create(100);
    auto buffer = Playing(*mixer, Pcm(1, 100), std::vector<int16_t>(100, 5000));
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0;
    uint32_t n2 = 0;
    ASSERT_EQ(buffer->Lock(180, 40, &p1, &n1, &p2, &n2), kDsOk);
    EXPECT_EQ(n1, 20u);
    EXPECT_EQ(n2, 20u);
    EXPECT_EQ(p2, static_cast<uint8_t*>(p1) - 180);
    EXPECT_EQ(buffer->Lock(0, 2, &p1, &n1, &p2, &n2), kDsErrInvalidCall);
    buffer->SetCurrentPosition(2 * 95);
    EXPECT_EQ(Mix(*mixer, 10), std::vector<int16_t>(20, 0));
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 2u * 5);
    ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), kDsOk);
    buffer->SetCurrentPosition(2 * 95);
    EXPECT_EQ(Mix(*mixer, 10), std::vector<int16_t>(20, 5000));
}

TEST(SoundMixer, RefusesUnplayableFormats) {
    auto mixer = SoundMixer::Create(44100);
    WAVEFORMATEX wrongAlign = Pcm(2, 44100);
    wrongAlign.nBlockAlign = 2;
    WAVEFORMATEX compressed = Pcm(2, 44100);
    compressed.wFormatTag = 2;
    for (const WAVEFORMATEX& f :
         {Pcm(3, 44100), Pcm(2, 44100, 24), Pcm(2, 99), Pcm(1, 200001), wrongAlign, compressed}) {
        int32_t error = 0;
        EXPECT_FALSE(mixer->CreateBuffer(f, 1000, &error));
        EXPECT_EQ(error, kDsErrBadFormat);
    }
    EXPECT_FALSE(mixer->CreateBuffer(Pcm(2, 44100), 3));
}

} // namespace
} // namespace velmor::test
