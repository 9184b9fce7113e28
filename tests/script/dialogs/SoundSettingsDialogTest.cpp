// Dialog 115: its sliders are heard at once and put back on cancel, the voice and effect
// tests take their channels, and OK takes the switches and volumes over.
#include "script/dialogs/SoundSettingsDialog.h"
#include "DialogTestPlatform.h"
#include "script/saves/SceneState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor {
namespace {

using D = SoundSettingsDialog;

// Keeps what the dialog asked of the sound, one line a call.
class RecordedSound final : public SoundPreview {
public:
    // Each override logs one text line, so a test compares the whole order of calls with one
    // vector.
    void SetMainVolume(int percent) override { Say("main " + std::to_string(percent)); }
    void SetChannelVolume(int channel, int percent) override {
        Say("channel " + std::to_string(channel) + " " + std::to_string(percent));
    }
    void TestVoice(int percent) override { Say("voice test " + std::to_string(percent)); }
    void TestEffect(int channel, int percent) override {
        Say("effect test " + std::to_string(channel) + " " + std::to_string(percent));
    }
    // Logs the global settings' main, music, voice and effect volumes at the moment of the call,
    // showing what was in force when the dialog applied them.
    void ApplySettings() override {
        const SettingsRecord& s = GetSettings();
        Say("apply " + std::to_string(s.mainVolume) + " " + std::to_string(s.bgmVolume) + " " +
            std::to_string(s.voiceVolume) + " " + std::to_string(s.seVolume));
    }
    std::vector<std::string> calls;

private:
    void Say(std::string call) { calls.push_back(std::move(call)); }
};

class SoundSettingsDialogTest : public ::testing::Test {
protected:
    // Every test starts from default settings, with volumes of 50 and the voice switch off. The
    // destructor resets the settings again so later tests see the defaults.
    SoundSettingsDialogTest() {
        GetSettings() = SettingsRecord{};
        GetSettings().enableVoice = 0;
    }
    ~SoundSettingsDialogTest() override { GetSettings() = SettingsRecord{}; }
    RecordedSound sound;
    SceneState scene;
    test::ScopedDialogPlatform p;
};

// With enableVoice 0 the voice radios show Off. The music slider takes its volume from the
// settings, and opening the dialog plays nothing.
TEST_F(SoundSettingsDialogTest, OpensOnTheSwitchesAndVolumes) {
    GetSettings().bgmVolume = 70;
    D dialog(GetSettings(), sound, scene);
    dialog.OnOpen();
    EXPECT_EQ(dialog.Control(D::kVoiceOn)->value, 0);
    EXPECT_EQ(dialog.Control(D::kVoiceOff)->value, 1);
    EXPECT_EQ(dialog.Control(D::kMusicOn)->value, 1);
    EXPECT_EQ(dialog.Control(D::kEffectsOff)->value, 0);
    EXPECT_EQ(dialog.Control(D::kMain)->value, 50);
    EXPECT_EQ(dialog.Control(D::kMusic)->value, 70);
    EXPECT_EQ(dialog.Control(D::kMusic)->max, 100);
    EXPECT_TRUE(sound.calls.empty());
}

// The cases show the slider steps: Top gives 0, Bottom 100, a line step 1 and a page step 10.
// Music is heard on channel 0, voice on 3, effects on both 1 and 2, and the main slider sets the
// main volume.
TEST_F(SoundSettingsDialogTest, EachSliderMoveIsHeardAtOnceOnItsChannels) {
    const struct {
        int id;
        SliderMove move;
        int volume;
        std::vector<std::string> heard;
    } cases[] = {
        {D::kMusic, SliderMove::Bottom, 100, {"channel 0 100"}},
        {D::kMusic, SliderMove::Top, 0, {"channel 0 0"}},
        {D::kMain, SliderMove::LineDown, 51, {"main 51"}},
        {D::kVoice, SliderMove::LineUp, 49, {"channel 3 49"}},
        {D::kEffects, SliderMove::PageUp, 40, {"channel 1 40", "channel 2 40"}},
        {D::kEffects, SliderMove::PageDown, 60, {"channel 1 60", "channel 2 60"}},
    };
    for (const auto& c : cases) {
        // A fresh recorder and dialog for each case keep one move's calls out of the next.
        RecordedSound heard;
        D dialog(GetSettings(), heard, scene);
        dialog.OnOpen();
        ASSERT_TRUE(MoveSlider(dialog, c.id, c.move));
        SCOPED_TRACE(testing::Message() << c.id << " move " << int(c.move));
        EXPECT_EQ(heard.calls, c.heard);
        EXPECT_EQ(dialog.Control(c.id)->value, c.volume);
    }
    D dialog(GetSettings(), sound, scene);
    dialog.OnOpen();
    test::SetValue(dialog, D::kMusic, 100);
    // MoveSlider returns false when the move changes nothing, and the copy's music volume still
    // reads the 100 set before.
    EXPECT_FALSE(MoveSlider(dialog, D::kMusic, SliderMove::PageDown)); // already at the end
    EXPECT_EQ(dialog.Copy().bgmVolume, 100);
}

TEST_F(SoundSettingsDialogTest, CancelPutsTheSoundBackAsTheSettingsHaveIt) {
    // play runs inside OpenSoundSettings and stands for the user's actions on the open dialog.
    p.platform.play = [](DialogModel& d) {
        test::SetValue(d, D::kMain, 90);
        test::SetValue(d, D::kVoice, 10);
        test::SetValue(d, D::kVoiceOn, 1);
        d.OnCommand(kDialogCancel);
    };
    const SettingsRecord before = GetSettings();
    OpenSoundSettings(sound, scene);
    EXPECT_EQ(GetSettings(), before);
    // Switch changes make no sound call, while volume changes are heard at once. Cancel ends with
    // an apply of the untouched settings, which puts the sound back.
    EXPECT_EQ(sound.calls,
              (std::vector<std::string>{"main 90", "channel 3 10", "apply 50 50 50 50"}));
}

TEST_F(SoundSettingsDialogTest, OkTakesTheSwitchesAndVolumesOver) {
    p.platform.play = [](DialogModel& d) {
        test::SetValue(d, D::kMusic, 80);
        test::SetValue(d, D::kVoiceOn, 1);
        test::SetValue(d, D::kEffectsOff, 1);
        d.OnCommand(kDialogOk);
    };
    OpenSoundSettings(sound, scene);
    const SettingsRecord& s = GetSettings();
    EXPECT_EQ(s.bgmVolume, 80);
    EXPECT_EQ(s.enableVoice, 1);
    EXPECT_EQ(s.enableBgm, 1);
    EXPECT_EQ(s.enableSe, 0);
    // The music change is heard once. OK then copies it into the settings before applying, so the
    // apply line shows 80.
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"channel 0 80", "apply 50 80 50 50"}));
}

TEST_F(SoundSettingsDialogTest, TheTestsPlayAtTheDialogsVolumesAndLeaveTheSwitches) {
    // The tests play at the dialog's current volumes, 30 for the voice, before OK. The effect test
    // uses channel 1 unless the scene's first effect is looping, in which case it uses channel 2.
    p.platform.play = [this](DialogModel& d) {
        test::SetValue(d, D::kVoice, 30);
        d.OnCommand(D::kVoiceTest); // voices are off: the test plays all the same
        d.OnCommand(D::kEffectTest);
        scene.effect1.kind = SceneState::kEffectLoop;
        d.OnCommand(D::kEffectTest); // the scene's looping effect keeps channel 1
        scene.effect1.kind = SceneState::kEffectOnce;
        d.OnCommand(D::kEffectTest);
        d.OnCommand(kDialogOk);
    };
    OpenSoundSettings(sound, scene);
    EXPECT_EQ(sound.calls, (std::vector<std::string>{"channel 3 30", "voice test 30",
                                                     "effect test 1 50", "effect test 2 50",
                                                     "effect test 1 50", "apply 50 50 30 50"}));
    // OK leaves the voice switch as it was, since its radios were not touched.
    EXPECT_EQ(GetSettings().enableVoice, 0);
}

} // namespace
} // namespace velmor
