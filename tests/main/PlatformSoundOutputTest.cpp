// The sound device over SDL's audio output: on SDL's audio thread with a streaming thread
// beside it, and silent without a hang when no audio opens. (The headless output is stepped
// by the game's frames; AppTest runs a whole game on it.)
#include "main/PlatformSoundOutput.h"
#include "main/Game.h"
#include "misc/Settings.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlPlatform.h"
#include "sound/Sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace velmor {
namespace {

using namespace std::chrono_literals;

class PlatformSoundOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
    }
    void TearDown() override {
        ShutdownSound();
        SetPlatform(nullptr);
        unsetenv("SDL_AUDIODRIVER");
    }

    // Starts sound at 22,050 Hz through `platform`.
    static int32_t Start(Platform& platform) {
        SetPlatform(&platform);
        SoundParameters parameters;
        parameters.sampleRate = 22050;
        static PlatformSoundOutput output;
        return InitSound(parameters, &output);
    }
};

TEST_F(PlatformSoundOutputTest, OnSdlTheDevicePlaysThroughTheAudioThreadWithAStreamingThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string error;
    auto sdl = SdlPlatform::Create(error);
    ASSERT_TRUE(sdl) << error;
    ASSERT_EQ(Start(*sdl), 0);
    EXPECT_TRUE(IsSoundAvailable());
    EXPECT_TRUE(GetSoundDevice().HasStreamingThread());
    GetSoundDevice().SetMasterVolume(-300); // the game's thread works while both others run
    std::this_thread::sleep_for(200ms);
    const auto start = std::chrono::steady_clock::now();
    ShutdownSound();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_FALSE(IsSoundAvailable());
    EXPECT_FALSE(GetSoundDevice().HasStreamingThread());
}

TEST_F(PlatformSoundOutputTest, WithoutAudioToOpenTheGameRunsSilentAndStartsAllTheSame) {
    setenv("SDL_AUDIODRIVER", "nonexistent", 1);
    std::string error;
    auto sdl = SdlPlatform::Create(error);
    ASSERT_TRUE(sdl) << error;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Start(*sdl), 0) << "no audio is no failed start";
    ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(IsSoundAvailable());
    EXPECT_FALSE(GetSoundDevice().HasStreamingThread());
    EXPECT_EQ(PlayStream(nullptr, u"bgm/a.ogg", 0, true, 4096, 0, 0), -1);
}

// The headless backend, keeping the pull the output opened with so the test can call it.
class KeptPullPlatform final : public HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    bool OpenAudio(uint32_t, AudioPull pull) override {
        kept = std::move(pull);
        return true;
    }
    AudioPull kept;
};

// "非アクティブ時は消音": losing the focus silences the output only with the setting on, and
// the mix is pulled all the same (its streams keep their places); the focus back brings the
// sound back.
TEST_F(PlatformSoundOutputTest, TheBackgroundMutesTheOutputOnlyWithTheSettingAndTheMixGoesOn) {
    std::string error;
    auto replay = ParseReplay("", error);
    ASSERT_TRUE(replay) << error;
    KeptPullPlatform platform(HeadlessOptions{}, *replay);
    SetPlatform(&platform);
    Game() = GameState();
    PlatformSoundOutput output;
    int pulls = 0;
    ASSERT_TRUE(output.Open(22050, [&](int16_t* out, size_t frames) {
        ++pulls;
        std::fill(out, out + frames * 2, int16_t{1000});
    }));
    auto heard = [&] {
        std::vector<int16_t> frames(8, -1);
        platform.kept(frames.data(), 4);
        return std::count(frames.begin(), frames.end(), int16_t{1000}) == 8;
    };
    auto focus = [](bool on) {
        HandleWindowMessage({WindowMessage::Kind::Activate, on ? 1 : 0, 0});
    };

    GetSettings().muteInBackground = 0;
    focus(false);
    EXPECT_TRUE(heard());
    focus(true);
    GetSettings().muteInBackground = 1;
    EXPECT_TRUE(heard());
    focus(false);
    EXPECT_FALSE(heard());
    EXPECT_EQ(pulls, 3);
    focus(true);
    EXPECT_TRUE(heard());
    GetSettings() = SettingsRecord();
}

} // namespace
} // namespace velmor
