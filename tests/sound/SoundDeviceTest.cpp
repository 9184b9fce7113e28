// The device's life with its outputs: without sound every request fails quietly, an output
// stepped in virtual time runs the update pass with each pull, and a real-time output pulls
// from its own thread while the streaming thread refills the channels and the test's thread
// starts, queries, re-levels and stops streams under the channel lock.
#include "SoundFixtures.h"

#include "lib/Text.h"
#include "platform/TraceSink.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sound/Attenuation.h"
#include "sound/CStreamControl_Ogg.h"
#include "sound/Sound.h"
#include "sound/SoundOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace velmor::test {
namespace {

using namespace std::chrono_literals;

// An output in virtual time whose pulls the test makes; it can also refuse to open.
class SteppedOutput final : public SoundOutput {
public:
    explicit SteppedOutput(bool opens = true) : m_bOpens(opens) {}
    bool Open(uint32_t rate, SoundPull pull) override {
        m_rate = rate;
        m_pull = std::move(pull);
        return m_bOpens;
    }
    void Close() override { m_pull = nullptr; }
    bool IsRealTime() const override { return false; }
    Samples Pull(size_t frames) {
        Samples out(2 * frames);
        m_pull(out.data(), frames);
        return out;
    }
    bool IsOpen() const { return static_cast<bool>(m_pull); }
    uint32_t m_rate = 0;

private:
    bool m_bOpens;
    SoundPull m_pull;
};

// An audio callback's thread: pulls 441 frames a millisecond, ten times real time at 44.1 kHz.
class PullingOutput final : public SoundOutput {
public:
    bool Open(uint32_t, SoundPull pull) override {
        m_pull = std::move(pull);
        m_bRun = true;
        m_thread = std::thread([this] {
            Samples out(2 * 441);
            while (m_bRun) {
                m_pull(out.data(), 441);
                int peak = 0;
                for (int16_t s : out) {
                    peak = std::max(peak, std::abs(int(s)));
                }
                m_peak = std::max(m_peak.load(), peak);
                m_frames += 441;
                std::this_thread::sleep_for(1ms);
            }
        });
        return true;
    }
    void Close() override {
        m_bRun = false;
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    bool IsRealTime() const override { return true; }

    std::atomic<size_t> m_frames{0};
    std::atomic<int> m_peak{0};

private:
    SoundPull m_pull;
    std::atomic<bool> m_bRun{false};
    std::thread m_thread;
};

TEST(SoundDevice, WithoutSoundEveryRequestFails) {
    const Bytes ogg = MakeOgg(22050, 1, 2205);
    const auto path = Utf8ToUtf16(ScratchFile("a.ogg", ogg).string());
    const Bytes wave = MakeRiff({{"fmt ", FmtBody(1, 22050, 16)}, {"data", Bytes(64)}});
    SoundParameters off;
    off.soundOn = false;
    SteppedOutput refusing(false);
    SteppedOutput stepped;
    const std::pair<const char*, std::pair<SoundParameters, SoundOutput*>> rows[] = {
        {"sound off", {off, &stepped}},
        {"no output", {SoundParameters{}, nullptr}},
        {"output refuses to open", {SoundParameters{}, &refusing}},
    };
    for (const auto& [name, setup] : rows) {
        SoundDevice device;
        EXPECT_EQ(device.Init(setup.first, setup.second), 0) << name;
        EXPECT_FALSE(device.IsAvailable()) << name;
        EXPECT_FALSE(stepped.IsOpen()) << name;
        EXPECT_EQ(device.PlayStream(nullptr, path, 0, false, 4096, 0, 0), -1) << name;
        EXPECT_FALSE(device.LoadStaticWave(0, wave.data(), wave.size())) << name;
        Samples out(20, 7);
        device.Mix(out.data(), 10);
        EXPECT_EQ(out, Samples(20, 0)) << name;
    }

    // The mix is always 16-bit stereo: other parameters fail the start with a code.
    SoundParameters mono;
    mono.channels = 1;
    SoundDevice device;
    EXPECT_EQ(device.Init(mono, &stepped), kDsErrBadFormat);
    EXPECT_FALSE(device.IsAvailable());
}

// Each pull of an output in virtual time mixes and then runs one update pass, so the stream
// ends with no thread and no clock, and shutting down closes the output.
TEST(SoundDevice, SteppedOutputRunsTheUpdatePassWithEachPull) {
    const Bytes ogg = MakeOgg(22050, 1, 11025);
    SteppedOutput output;
    SoundParameters p;
    p.sampleRate = 22050;
    p.streamSize = 1;
    SoundDevice device;
    ASSERT_EQ(device.Init(p, &output), 0);
    EXPECT_EQ(output.m_rate, 22050u);
    EXPECT_FALSE(device.HasStreamingThread());
    const int32_t id = device.PlayStream(nullptr, Utf8ToUtf16(ScratchFile("a.ogg", ogg).string()),
                                         -1, false, 4096, 0, 0);
    ASSERT_EQ(id, 0);
    const Decoded ref = DecodeOgg(ogg);
    const Samples first = output.Pull(2756); // a segment is 2,756 frames
    EXPECT_EQ(first[2 * 100], ref.samples[100]);
    // 22,050 bytes are four segments and two bytes: the channel closes once the cursor has
    // entered the sixth segment.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(device.IsChannelPlaying(id), 1);
        output.Pull(2756);
    }
    EXPECT_EQ(device.IsChannelPlaying(id), 0);
    device.Shutdown();
    EXPECT_FALSE(output.IsOpen());
    EXPECT_FALSE(device.IsAvailable());
}

class TraceLines final : public TraceSink {
public:
    std::vector<std::string> lines;
    void TraceLine(std::string_view line) override { lines.emplace_back(line); }
};

// A headless run's trace shows which stream started on which channel and which playing channel
// was stopped; stopping a free channel leaves no line.
TEST(SoundDevice, StartsAndStopsAreTraced) {
    const auto path = ScratchFile("voice.ogg", MakeOgg(22050, 1, 2205));
    HeadlessPlatform platform({}, {});
    TraceLines trace;
    platform.AddTraceSink(trace);
    SetPlatform(&platform);
    {
        HandDevice device;
        ASSERT_EQ(device->PlayStream(nullptr, Utf8ToUtf16(path.string()), -1, false, 4096, 0, 0),
                  0);
        device->StopChannelAt(0);
        device->StopChannelAt(0);
        device->StopChannel(0);
    }
    SetPlatform(nullptr);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"F0 sound 0 " + path.string(), "F0 stop 0"}));
}

// A headless platform whose boxes look, from another thread as the streaming thread would,
// whether the channel lock is free while they are open.
class LockProbingPlatform final : public HeadlessPlatform {
public:
    explicit LockProbingPlatform(SoundDevice& device)
        : HeadlessPlatform({}, {}), m_device(device) {}
    int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) override {
        texts.push_back(Utf16ToUtf8(text));
        std::thread probe([this] {
            std::unique_lock lock(m_device.ChannelLock(), std::try_to_lock);
            lockFree.push_back(lock.owns_lock());
        });
        probe.join();
        return HeadlessPlatform::MessageBox(text, caption, flags);
    }
    std::vector<std::string> texts;
    std::vector<bool> lockFree;

private:
    SoundDevice& m_device;
};

// A stream whose buffer cannot be made (a frequency of 1/4096 asks for a rate of 5 Hz) fails
// its start after the box naming the format, and the box is shown with the channel lock
// free: a modal box under the lock would stop the refills of every other channel.
TEST(SoundDevice, TheBoxOfABufferThatCannotBeMadeLeavesTheChannelLockFree) {
    const Bytes ogg = MakeOgg(22050, 1, 2205);
    const auto path = Utf8ToUtf16(ScratchFile("a.ogg", ogg).string());
    HandDevice device;
    LockProbingPlatform platform(*device);
    SetPlatform(&platform);
    EXPECT_EQ(device->PlayStream(nullptr, path, 0, false, 1, 0, 0), -1);
    ComPtr<IStreamControl> control = CreateOggStreamControl(CreateStreamFileReader());
    ASSERT_TRUE(control->Open(path));
    EXPECT_EQ(device->StartChannel(1, control, 1, 0, 0, false), -1);
    EXPECT_TRUE(control); // still the caller's
    SetPlatform(nullptr);
    ASSERT_EQ(platform.texts.size(), 2u);
    for (const std::string& text : platform.texts) {
        EXPECT_EQ(text.rfind("CreateStreamBuffer(", 0), 0u) << text;
        EXPECT_NE(text.find("nSamplesPerSec=5\r\n"), std::string::npos) << text;
    }
    EXPECT_EQ(platform.lockFree, (std::vector<bool>{true, true}));
    EXPECT_EQ(device->GetChannelId(0), -1);
    EXPECT_EQ(device->GetChannelId(1), -1);
    EXPECT_EQ(device.Play(ogg, 0, false), 0); // the failed starts took no play id
}

// The process's device with a real streaming thread against a pulling audio thread.
TEST(SoundDevice, StreamingThreadAndPullingThreadShareTheChannels) {
    const Bytes music = MakeOgg(44100, 2, 30000, 2);
    const Bytes voice = MakeOgg(22050, 1, 11025, 3);
    const auto musicPath = Utf8ToUtf16(ScratchFile("music.ogg", music).string());
    const auto voicePath = Utf8ToUtf16(ScratchFile("voice.ogg", voice).string());
    PullingOutput output;
    SoundParameters p;
    p.streamSize = 1;
    ASSERT_EQ(InitSound(p, &output), 0);
    ASSERT_TRUE(IsSoundAvailable());
    EXPECT_TRUE(GetSoundDevice().HasStreamingThread());

    const int32_t loop = PlayStream(nullptr, musicPath, 0, true, 4096, VolumeToAttenuation(200), 0);
    const int32_t once = PlayStream(nullptr, voicePath, 3, false, 4096, 0, -2000);
    ASSERT_GE(loop, 0);
    ASSERT_EQ(once, loop + 1);
    // The voice lasts half a second, 50 ms at the output's pace; allow a slow machine plenty.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    int level = 0;
    while (GetChannelState(once) == 1 && std::chrono::steady_clock::now() < deadline) {
        EXPECT_TRUE(SetChannelVolume(loop, VolumeToAttenuation(level++ % 256)));
        EXPECT_EQ(GetChannelId(0), loop);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(GetChannelState(once), 0);
    EXPECT_EQ(GetChannelId(3), -1);
    EXPECT_EQ(IsChannelPlaying(loop), 1);
    GetSoundDevice().SetMasterVolume(-300);
    StopChannel(loop);
    EXPECT_EQ(IsChannelPlaying(loop), 0);
    EXPECT_EQ(PlayStream(nullptr, musicPath, -1, true, 4096, 0, 0), once + 1);
    StopChannelAt(0);
    EXPECT_GT(output.m_frames.load(), 0u);
    EXPECT_GT(output.m_peak.load(), 0);
    ShutdownSound();
    EXPECT_FALSE(IsSoundAvailable());
    EXPECT_EQ(PlayStream(nullptr, musicPath, 0, true, 4096, 0, 0), -1);
}

} // namespace
} // namespace velmor::test
