// The sound cues on a real device stepped by hand, playing short Ogg Vorbis files from a
// folder archive: which cue continues, switches, restarts or stays silent, what the scene
// state records for a load, and the levels the settings give.
#include "script/core/SoundCues.h"

#include "../ScriptTestSupport.h"
#include "archive/IArchive.h"
#include "dxdraw/IWaitSound.h"
#include "lib/Text.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "platform/headless/HeadlessPlatform.h"
#include "script/core/PlayState.h"
#include "sound/Attenuation.h"
#include "sound/NullSoundOutput.h"
#include "sound/Sound.h"

#include "SoundEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace velmor {
namespace {

namespace fs = std::filesystem;

// A quarter second of a tone, 22.05 kHz stereo.
std::vector<uint8_t> ToneOgg() {
    // The buffer holds two channels of 5512 frames, since a quarter of 22050 frames a second is
    // 5512.5, cut down to whole frames.
    mksample::SoundBuffer buffer(2, 5512, false);
    buffer.rate = 22050;
    for (size_t i = 0; i < 5512; ++i) {
        // Both channels get the same sine wave at 0.3 amplitude, so each file is plain audible
        // sound.
        const float v = 0.3f * static_cast<float>(std::sin(i * 0.05));
        buffer.At(i, 0) = v;
        buffer.At(i, 1) = v;
    }
    return mksample::EncodeOggVorbis(buffer, 0.1f, 1);
}

// Each test gets a sound device started fresh in SetUp. It plays through a null output on a
// headless platform, and its trace lines are collected so the tests can compare the exact order of
// sound, volume and stop events.
class SoundCuesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One folder a process: ctest runs each test as a process of its own, side by side.
        s_folder =
            fs::path(::testing::TempDir()) / ("velmor_sound_cues_" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id is cleared first, so only the seven
        // files below are in the archive.
        fs::remove_all(s_folder);
        const std::vector<uint8_t> ogg = ToneOgg();
        // The folder names bgm, voice and se are the ones the traces show the cues reading from.
        // The long name is for the record-length test.
        for (const char* name : {"bgm/a.ogg", "bgm/b.ogg", "bgm/twenty_characters_long.ogg",
                                 "voice/v1.ogg", "voice/v2.ogg", "se/e.ogg", "se/f.ogg"}) {
            fs::create_directories((s_folder / name).parent_path());
            std::ofstream(s_folder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(ogg.data()), std::streamsize(ogg.size()));
        }
    }
    static void TearDownTestSuite() { fs::remove_all(s_folder); }

    void SetUp() override {
        // Settings and input are globals shared by all tests, so they are reset before the sound
        // levels and skip checks read them.
        GetSettings() = SettingsRecord{};
        GetInputState() = InputState{};
        // The platform must be current before the trace sink is added and the sound starts, or the
        // sound events would go nowhere.
        SetPlatform(&m_platform);
        m_platform.AddTraceSink(m_lines);
        SoundParameters parameters;
        // The device's rate matches the 22050 Hz files.
        parameters.sampleRate = 22050;
        parameters.streamSize = 1;
        // An ASSERT in SetUp ends the test before any cue runs against a device that failed to
        // start.
        ASSERT_EQ(InitSound(parameters, &m_output), 0);
        m_archive = CreateDirArchive(Utf8ToUtf16(s_folder.string()));
        ASSERT_TRUE(m_archive);
        // The cues open every sound through this archive over the scratch folder, so the file
        // names in the traces are relative to it.
        cues.SetArchive(m_archive.Get());
    }
    void TearDown() override {
        // Teardown runs in the reverse order of SetUp: sounds stop before the device shuts down,
        // and the sink goes before the platform is unset.
        StopAllSounds();
        ShutdownSound();
        m_platform.RemoveTraceSink(m_lines);
        SetPlatform(nullptr);
    }

    // A channel counts as playing only when the device reports state 1 for the id the channel
    // holds now.
    static bool Plays(int channel) { return GetChannelState(GetChannelId(channel)) == 1; }

    static fs::path s_folder;
    HeadlessPlatform m_platform{HeadlessOptions{}, ReplayScript{}};
    NullSoundOutput m_output;
    ComPtr<IArchive> m_archive;
    test::TraceEvents m_lines;
    PlayState play;
    SceneState scene;
    // Members are built in declaration order, so play and scene exist before cues takes references
    // to them.
    SoundCues cues{play, scene};
};

fs::path SoundCuesTest::s_folder;

TEST_F(SoundCuesTest, TheSameMusicContinuesAndAnotherSwitchesAtOnce) {
    cues.CueMusic(u"a");
    EXPECT_EQ(m_lines.Take(), "sound 0 bgm/a.ogg\nvolume 0 12\n");
    const int32_t first = GetChannelId(0);
    ASSERT_GE(first, 0);
    cues.CueMusic(u"A"); // names compare without case
    EXPECT_EQ(GetChannelId(0), first);
    EXPECT_EQ(m_lines.Take(), "");
    cues.CueMusic(u"b");
    // A switch stops channel 0 first and then starts the new file, so the channel gets a new id.
    EXPECT_EQ(m_lines.Take(), "stop 0\nsound 0 bgm/b.ogg\nvolume 0 12\n");
    EXPECT_NE(GetChannelId(0), first);
    EXPECT_EQ(scene.music.kind, 1);
    EXPECT_EQ(scene.music.Name(), u"b");
    // Both the scene state that a save keeps and the cues' own record of the channel now hold the
    // second name.
    EXPECT_EQ(cues.Current(0).Name(), u"b");

    // A title screen asking for the music that plays keeps it going too.
    const int32_t playing = GetChannelId(0);
    cues.PlayMusicOrVoice(0, u"B", false);
    EXPECT_EQ(GetChannelId(0), playing);
}

TEST_F(SoundCuesTest, Wav00StopsTheMusicAndASaveAfterItRestoresNone) {
    cues.CueMusic(u"a");
    m_lines.Take();
    // "00" is a stop cue, not a file name. It stops only the music channel and sets the scene's
    // music kind to 0.
    cues.CueMusic(u"00");
    EXPECT_EQ(m_lines.Take(), "stop 0\n");
    EXPECT_FALSE(Plays(0));
    const SceneState saved = scene;
    EXPECT_EQ(saved.music.kind, 0);
    // A saved kind of 0 restores to silence and writes no trace line.
    cues.Restore(saved);
    EXPECT_FALSE(Plays(0));
    EXPECT_EQ(m_lines.Take(), "");
    cues.CueMusic(u"a"); // the music that was stopped starts again when asked for
    EXPECT_TRUE(Plays(0));
}

TEST_F(SoundCuesTest, AnEffectRestartsEveryTimeAndItsStopCueClearsItsState) {
    cues.CueEffect(1, u"e", false);
    const int32_t first = GetChannelId(1);
    ASSERT_GE(first, 0);
    // Unlike music, the same effect name stops and starts its channel again, which shows in the
    // new channel id and the doubled trace.
    cues.CueEffect(1, u"e", false);
    EXPECT_NE(GetChannelId(1), first);
    EXPECT_EQ(m_lines.Take(),
              "sound 1 se/e.ogg\nvolume 1 12\nstop 1\nsound 1 se/e.ogg\nvolume 1 12\n");
    EXPECT_EQ(scene.effect1.kind, SceneState::kEffectOnce);
    EXPECT_EQ(cues.Current(1).Name(), u""); // effects keep no record
    cues.CueEffect(2, u"f", true);
    EXPECT_EQ(scene.effect2.kind, SceneState::kEffectLoop);
    EXPECT_EQ(scene.effect2.Name(), u"f");
    cues.StopEffect(2);
    EXPECT_FALSE(Plays(2));
    // Stopping resets the channel's whole scene field to its default, so a later save keeps no
    // effect there.
    EXPECT_EQ(scene.effect2, SceneState::Field{});
    EXPECT_TRUE(Plays(1)) << "the other effect channel goes on";
}

TEST_F(SoundCuesTest, ALoadRestartsTheMusicAndTheLoopingEffectButNotAnEffectPlayedOnce) {
    cues.CueMusic(u"a");
    cues.CueEffect(1, u"e", true);  // S1B
    cues.CueEffect(2, u"f", false); // S2A
    // The save is taken after all three cues. Stopping all sounds and clearing the scene then
    // stands for a fresh load.
    const SceneState saved = scene;
    StopAllSounds();
    m_lines.Take();
    scene = SceneState{};

    cues.Restore(saved);
    // Only channels 0 and 1 appear: the effect played once on channel 2 is recorded but is not
    // started again.
    EXPECT_EQ(m_lines.Take(), "sound 0 bgm/a.ogg\nvolume 0 12\nsound 1 se/e.ogg\nvolume 1 12\n");
    EXPECT_TRUE(Plays(0));
    EXPECT_TRUE(Plays(1));
    EXPECT_FALSE(Plays(2));
    {
        // Device channels are read only while holding the channel lock.
        std::lock_guard lock(GetSoundDevice().ChannelLock());
        EXPECT_TRUE(GetSoundDevice().Channel(1).Loops());
        EXPECT_TRUE(GetSoundDevice().Channel(0).Loops());
    }
    // Restoring while the same music plays leaves it alone.
    const int32_t music = GetChannelId(0);
    // The second restore finds channel 0 already playing "a" and keeps its id.
    cues.Restore(saved);
    EXPECT_EQ(GetChannelId(0), music);
}

TEST_F(SoundCuesTest, NoVoicePlaysWhileSkippingOrFastForwardingAndThePreviousOneStops) {
    struct Case {
        const char* what;
        int skip;
        uint32_t held;
        uint8_t enableVoice;
    };
    // Each case pairs one reason the voice is held back with the fields that cause it: skip modes,
    // a held Ctrl or right button, or the voice switch.
    const Case cases[] = {
        {"skip mode", 1, 0, 1},
        {"skip by Ctrl", 2, 0, 1},
        {"left Ctrl held", 0, kLeftCtrlBit, 1},
        {"right Ctrl held", 0, kRightCtrlBit, 1},
        {"right button held", 0, kRightButtonBit, 1},
        {"voices switched off", 0, 0, 0},
    };
    for (const Case& c : cases) {
        play.skip = 0;
        GetInputState().held = 0;
        GetSettings().enableVoice = 1;
        // Every case first plays v1 under normal conditions, so the test can see that the
        // held-back cue also stops the voice that was playing.
        cues.CueVoice(u"v1");
        ASSERT_TRUE(Plays(3)) << c.what;
        m_lines.Take();

        play.skip = c.skip;
        GetInputState().held = c.held;
        GetSettings().enableVoice = c.enableVoice;
        cues.CueVoice(u"v2");
        EXPECT_FALSE(Plays(3)) << c.what;
        // The trace holds only the stop: v2 is never opened.
        EXPECT_EQ(m_lines.Take(), "stop 3\n") << c.what;
        EXPECT_EQ(PlayingVoice(), nullptr) << c.what;
    }
    // Holding another button does not count.
    play.skip = 0;
    GetInputState().held = kLeftButtonBit;
    GetSettings().enableVoice = 1;
    cues.CueVoice(u"v2");
    EXPECT_TRUE(Plays(3));
}

TEST_F(SoundCuesTest, AVoiceStartsAgainFromItsBeginningAndItsWaitStopsIt) {
    cues.CueVoice(u"v1");
    const int32_t first = GetChannelId(3);
    cues.CueVoice(u"V1"); // a voice cue always starts its voice afresh
    EXPECT_NE(GetChannelId(3), first);
    EXPECT_EQ(m_lines.Take(),
              "sound 3 voice/v1.ogg\nvolume 3 127\nstop 3\nsound 3 voice/V1.ogg\nvolume 3 127\n");
    std::shared_ptr<TextScript::IWaitSound> wait = PlayingVoice();
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->IsPlaying());
    wait->Stop();
    EXPECT_FALSE(wait->IsPlaying());
    EXPECT_FALSE(Plays(3));
    // A second Stop on a wait whose voice has ended changes nothing.
    wait->Stop(); // already stopped: nothing
    cues.CueVoice(u"v2");
    EXPECT_FALSE(wait->IsPlaying()) << "the wait belongs to the voice it was made for";
    cues.CueVoice(u"00");
    EXPECT_FALSE(Plays(3));
    StopVoice();
}

TEST_F(SoundCuesTest, TheVoiceTestIsHeardWhileVoicesAreOffAndLeavesThemOff) {
    GetSettings().enableVoice = 0;
    cues.CueVoice(u"v1");
    // The test voice takes its level, 200, directly instead of from the settings, and plays even
    // with voices switched off.
    cues.PlayTestVoice(u"v2", 200);
    EXPECT_TRUE(Plays(3));
    EXPECT_TRUE(IsChannelSounding(3));
    EXPECT_EQ(m_lines.Take(), "sound 3 voice/v2.ogg\nvolume 3 200\n");
    EXPECT_EQ(GetSettings().enableVoice, 0);
    cues.CueVoice(u"v1"); // still off for the story's voices
    // The story's cue still honours the switch and stops the test voice without starting v1.
    EXPECT_FALSE(IsChannelSounding(3));
}

TEST_F(SoundCuesTest, MusicSwitchedOffStillRecordsItsNameAndPlaysAtLevelZero) {
    GetSettings().enableBgm = 0;
    cues.CueMusic(u"a");
    // With music switched off the file still plays, at level 0, so switching music on again needs
    // no restart.
    EXPECT_EQ(m_lines.Take(), "sound 0 bgm/a.ogg\nvolume 0 0\n");
    EXPECT_TRUE(Plays(0));
    EXPECT_EQ(scene.music.kind, 1);
    EXPECT_EQ(scene.music.Name(), u"a");
    EXPECT_EQ(cues.Current(0).level, 0);
    int32_t volume = 0;
    {
        std::lock_guard lock(GetSoundDevice().ChannelLock());
        GetSoundDevice().Channel(0).buffer->GetVolume(&volume);
    }
    // Level 0 reaches the buffer as the silent volume.
    EXPECT_EQ(volume, kVolumeSilent);

    // Switching the music on again brings the playing music up to its level.
    GetSettings().enableBgm = 1;
    GetSettings().bgmVolume = 100;
    cues.ApplyLevels();
    // 25 is the music level the table below gives for a volume of 100. Channels 1 to 3 are silent,
    // so they get no volume line.
    EXPECT_EQ(m_lines.Take(), "volume 0 25\n"); // only channels that play
    {
        std::lock_guard lock(GetSoundDevice().ChannelLock());
        GetSoundDevice().Channel(0).buffer->GetVolume(&volume);
    }
    EXPECT_EQ(volume, VolumeToAttenuation(25));
}

TEST(SoundLevelTest, VoicesUseTheWholeScaleMusicAndEffectsATenthAndASwitchSilences) {
    struct Case {
        uint8_t volume;
        int voice, music, effect;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {1, 2, 0, 0}, {4, 10, 1, 1}, {50, 127, 12, 12}, {100, 255, 25, 25},
    };
    for (const Case& c : cases) {
        SettingsRecord s;
        s.voiceVolume = s.bgmVolume = s.seVolume = s.mainVolume = c.volume;
        EXPECT_EQ(SoundLevel(SoundKind::Voice, s), c.voice) << int(c.volume);
        EXPECT_EQ(SoundLevel(SoundKind::Music, s), c.music) << int(c.volume);
        EXPECT_EQ(SoundLevel(SoundKind::Effect, s), c.effect) << int(c.volume);
        EXPECT_EQ(MasterLevel(s), c.voice) << int(c.volume);
        s.enableVoice = s.enableBgm = s.enableSe = 0;
        EXPECT_EQ(SoundLevel(SoundKind::Voice, s), 0);
        EXPECT_EQ(SoundLevel(SoundKind::Music, s), 0);
        EXPECT_EQ(SoundLevel(SoundKind::Effect, s), 0);
        EXPECT_EQ(MasterLevel(s), c.voice) << "the master volume has no switch";
    }
    // Channel 0 is music, channels 1 and 2 are effects, and channel 3 is the voice.
    EXPECT_EQ(ChannelSoundKind(0), SoundKind::Music);
    EXPECT_EQ(ChannelSoundKind(1), SoundKind::Effect);
    EXPECT_EQ(ChannelSoundKind(2), SoundKind::Effect);
    EXPECT_EQ(ChannelSoundKind(3), SoundKind::Voice);
}

TEST_F(SoundCuesTest, ANameLongerThanTheRecordIsCutThereAndNeverTakenForAnother) {
    CurrentSound record;
    // Filling the record with 'x' first shows that SetName itself writes the closing zero.
    record.name.fill(u'x');
    record.SetName(u"twenty_characters_long_and_more");
    // The 31-character name keeps its first 19 characters, and the last slot holds the zero.
    EXPECT_EQ(record.Name(), u"twenty_characters_l");
    EXPECT_EQ(record.name.back(), u'\0');
    EXPECT_FALSE(record.Holds(u"twenty_characters_long_and_more"));
    // A cut name never matches a longer name, even one that shares the 19 characters. Case is
    // still ignored.
    EXPECT_FALSE(record.Holds(u"twenty_characters_lo"));
    EXPECT_TRUE(record.Holds(u"TWENTY_characters_l"));

    // The music of such a name still plays, and a save keeps its whole name.
    cues.CueMusic(u"twenty_characters_long");
    EXPECT_TRUE(Plays(0));
    EXPECT_EQ(scene.music.Name(), u"twenty_characters_long");
    // The scene keeps all 22 characters, while the channel record holds only kNameChars of them.
    EXPECT_EQ(cues.Current(0).Name().size(), CurrentSound::kNameChars);
}

TEST_F(SoundCuesTest, AMissingFileOrNoSoundPlaysNothingButTheSceneStateIsKept) {
    cues.CueMusic(u"missing");
    EXPECT_FALSE(Plays(0));
    // The scene records a cue whose file cannot be found, so a save still holds it.
    EXPECT_EQ(scene.music.Name(), u"missing");
    cues.CueEffect(1, u"missing", true);
    EXPECT_EQ(scene.effect1.kind, SceneState::kEffectLoop);

    // With the device shut down the cues make no sound and write no trace lines, but they still
    // update the scene state.
    ShutdownSound(); // as with "-S" or no audio device
    cues.CueMusic(u"a");
    cues.CueVoice(u"v1");
    cues.CueEffect(2, u"e", false);
    EXPECT_EQ(PlayingVoice(), nullptr);
    EXPECT_EQ(m_lines.Take(), "");
    EXPECT_EQ(scene.music.Name(), u"a");
    EXPECT_EQ(scene.effect2.kind, SceneState::kEffectOnce);
}

} // namespace
} // namespace velmor
