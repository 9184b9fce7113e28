// The platform's audio output. Headless: each frame pulls its virtual milliseconds of frames
// in 10 ms pieces, the remainder carried, and the whole mix goes to a WAV file whose header
// names its length. SDL: under the dummy audio driver a device pulls from its own thread;
// with no driver to open the game is told there is no audio, at once.
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unistd.h>

namespace velmor {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    // The top byte is widened before shifting, so 0x80 << 24 cannot overflow int; for example the
    // bytes 24 00 00 00 give 36.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
    // Callers cast the result to int16_t to read signed samples.
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

fs::path Scratch(const std::string& name) {
    // Named by the process too: other test runs may share the folder.
    return fs::path(::testing::TempDir()) /
           ("velmor_audio_" + std::to_string(::getpid()) + "_" + name);
}

HeadlessPlatform MakeHeadless(uint32_t frameMs) {
    HeadlessOptions options;
    // Each PollEvents advances this many virtual milliseconds; the replay script is empty.
    options.frameMs = frameMs;
    options.quitAtEnd = false;
    return HeadlessPlatform(options, ReplayScript{});
}

TEST(HeadlessAudioTest, EachFramePullsItsMillisecondsInTenMillisecondPiecesCarryingTheRest) {
    struct Case {
        uint32_t rate, frameMs;
        std::vector<size_t> perFrame; // frames pulled in each of the first frames
    };
    // Per-frame counts are the differences of floor(n × rate × ms / 1000). At 44100 Hz and 16 ms
    // the totals are 705, 1411, 2116, 2822 and 3528, giving 705, 706, 705, 706 and 706.
    const Case cases[] = {
        {44100, 16, {705, 706, 705, 706, 706}}, // 705.6 a frame
        {22050, 16, {352, 353, 353, 353, 353}}, // 352.8 a frame
        {11025, 33, {363, 364, 364}},           // 363.825 a frame
        {44100, 50, {2205, 2205}},
    };
    for (const Case& c : cases) {
        HeadlessPlatform p = MakeHeadless(c.frameMs);
        size_t pulled = 0;
        size_t largest = 0;
        ASSERT_TRUE(p.OpenAudio(c.rate, [&](int16_t* out, size_t frames) {
            // Two samples, left and right, are written per frame.
            std::fill_n(out, 2 * frames, int16_t(1));
            pulled += frames;
            largest = std::max(largest, frames);
        }));
        // Headless output is not real time: it is pulled only inside PollEvents, on the calling
        // thread.
        EXPECT_FALSE(p.AudioInRealTime());
        size_t total = 0;
        for (size_t i = 0; i < c.perFrame.size(); ++i) {
            pulled = 0;
            p.PollEvents();
            EXPECT_EQ(pulled, c.perFrame[i]) << c.rate << " Hz, frame " << i;
            total += pulled;
        }
        // With the remainder carried, nothing is lost: the sum equals the floor of the whole span,
        // for example 44100 × 16 × 5 / 1000 = 3528.
        EXPECT_EQ(total, uint64_t(c.rate) * c.frameMs * c.perFrame.size() / 1000) << c.rate;
        // A 10 ms piece caps each pull, for example 441 frames at 44100 Hz, so a 50 ms frame
        // arrives as five pulls.
        EXPECT_LE(largest, c.rate / 100) << c.rate;
        p.CloseAudio();
        pulled = 0;
        p.PollEvents();
        EXPECT_EQ(pulled, 0u) << "a closed output is not pulled";
    }
}

TEST(HeadlessAudioTest, TheWavFileHoldsTheWholeMixWithItsSizesInTheHeader) {
    const fs::path path = Scratch("mix.wav");
    {
        HeadlessPlatform p = MakeHeadless(16);
        ASSERT_TRUE(p.WriteAudioTo(path.string()));
        // The counter is captured by value in a mutable lambda, so it runs on across pulls. Each
        // sample's position in the file can then be checked against its frame index.
        ASSERT_TRUE(p.OpenAudio(22050, [n = 0](int16_t* out, size_t frames) mutable {
            for (size_t i = 0; i < frames; ++i, ++n) {
                out[2 * i] = static_cast<int16_t>(n);      // left counts the frames
                out[2 * i + 1] = static_cast<int16_t>(-n); // right mirrors it
            }
        }));
        for (int i = 0; i < 10; ++i) {
            p.PollEvents();
        }
        p.CloseAudio();
        p.PollEvents(); // no output: a frame of silence
    }
    const std::vector<uint8_t> b = ReadBytes(path);
    // 11 frames of 16 ms at 22050 Hz is 3880.8 frames, so the file holds 3880. Each 16-bit stereo
    // frame is 4 bytes after a 44-byte header.
    const uint32_t frames = 22050 * 16 * 11 / 1000; // 3880 (3880.8)
    ASSERT_EQ(b.size(), 44u + 4 * frames);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size counts everything after its first 8 bytes: the remaining 36 header bytes plus
    // the data.
    EXPECT_EQ(Le32(b, 4), 36 + 4 * frames);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(b, 16), 16u);
    EXPECT_EQ(Le16(b, 20), 1); // PCM
    EXPECT_EQ(Le16(b, 22), 2); // stereo
    EXPECT_EQ(Le32(b, 24), 22050u);
    // Byte rate is rate × 4, since each frame is 4 bytes, and the block size is 4 bytes of 16-bit
    // samples.
    EXPECT_EQ(Le32(b, 28), 22050u * 4);
    EXPECT_EQ(Le16(b, 32), 4);
    EXPECT_EQ(Le16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(Le32(b, 40), 4 * frames);
    // The 11th frame adds 3880 − 3528 = 352 frames, all zero.
    const uint32_t mixed = 22050 * 16 * 10 / 1000; // 3528 frames while the output was open
    for (uint32_t i : {0u, 1u, 1000u, mixed - 1}) {
        // i stays at or below 3527, so int16_t(i) does not wrap.
        EXPECT_EQ(int16_t(Le16(b, 44 + 4 * i)), int16_t(i)) << i;
        EXPECT_EQ(int16_t(Le16(b, 46 + 4 * i)), int16_t(-int(i))) << i;
    }
    for (uint32_t i = mixed; i < frames; ++i) {
        ASSERT_EQ(Le32(b, 44 + 4 * i), 0u) << "silence after the close, frame " << i;
    }
    fs::remove(path);
}

TEST(HeadlessAudioTest, WithoutAnOutputTheFileIsSilenceAtTheDefaultRateAndABadPathFails) {
    const fs::path path = Scratch("silent.wav");
    {
        HeadlessPlatform p = MakeHeadless(20);
        ASSERT_TRUE(p.WriteAudioTo(path.string()));
        p.PollEvents();
        p.PollEvents();
    }
    const std::vector<uint8_t> b = ReadBytes(path);
    // With no output opened, two frames of 20 ms at the default 44100 Hz give 1764 frames of
    // zeros.
    ASSERT_EQ(b.size(), 44u + 4 * 1764);
    EXPECT_EQ(Le32(b, 24), 44100u);
    EXPECT_EQ(Le32(b, 40), 4u * 1764);
    EXPECT_TRUE(std::all_of(b.begin() + 44, b.end(), [](uint8_t v) { return v == 0; }));
    fs::remove(path);

    HeadlessPlatform p = MakeHeadless(16);
    // The folder named by Scratch is never created here, so opening a file inside it must fail.
    EXPECT_FALSE(p.WriteAudioTo((Scratch("no_such_dir") / "x.wav").string()));
}

// SDL's audio under a driver the test names; the dummy driver consumes in real time.
class SdlAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Overwrite flag 1 forces these drivers whatever the environment holds; the dummy video
        // driver lets Create run without a display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
    }
    // Only the audio driver is unset; the video and render settings stay for the rest of the
    // process.
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(SdlAudioTest, TheDummyDriverPullsFromItsOwnThreadUntilClosed) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto p = SdlPlatform::Create(error);
    ASSERT_TRUE(p) << error;
    EXPECT_TRUE(p->AudioInRealTime());
    std::atomic<size_t> frames{0};
    // Both values are atomic because the callback runs on the device's thread while this thread
    // polls them. otherThread stays true only if every call ran off the main thread.
    std::atomic<bool> otherThread{true};
    const std::thread::id main = std::this_thread::get_id();
    ASSERT_TRUE(p->OpenAudio(44100, [&](int16_t* out, size_t n) {
        std::fill_n(out, 2 * n, int16_t(0));
        frames += n;
        otherThread = otherThread && std::this_thread::get_id() != main;
    }));
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Waits up to 10 s for 4096 frames, checking every 5 ms.
    while (frames < 4096 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GE(frames.load(), 4096u) << "the device never pulled";
    EXPECT_TRUE(otherThread);
    p->CloseAudio();
    const size_t closed = frames;
    // Once CloseAudio has returned, no further pull may come; the 100 ms pause gives a device
    // still running time to show a late call.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(frames.load(), closed) << "pulled after CloseAudio";
    // A second output opens after the first was closed.
    EXPECT_TRUE(p->OpenAudio(22050, [](int16_t* out, size_t n) { std::fill_n(out, 2 * n, 0); }));
    p->CloseAudio();
}

TEST_F(SdlAudioTest, WithNoDriverToOpenTheOutputIsRefusedAtOnce) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    std::string error;
    auto p = SdlPlatform::Create(error);
    // Create succeeds even with an unknown audio driver, because audio is opened only by
    // OpenAudio.
    ASSERT_TRUE(p) << error;
    bool pulled = false;
    const auto start = std::chrono::steady_clock::now();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(p->OpenAudio(44100, [&](int16_t*, size_t) { pulled = true; }));
    const std::string said = ::testing::internal::GetCapturedStderr();
    // The refusal must come within 5 s rather than after a long retry.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_NE(said.find("the game runs silent"), std::string::npos) << said;
    // Exactly one newline: the warning is a single line.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    p->CloseAudio(); // nothing open: nothing to do
    EXPECT_FALSE(pulled);
}

} // namespace
} // namespace velmor
