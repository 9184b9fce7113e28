// Dialog 115, "サウンド設定": the voice, music and effect switches and the four volumes.
// The dialog works on a copy of the settings record; the volumes it changes are heard at
// once on the sound that plays, and go back to the settings' when the player cancels.
#pragma once

#include "misc/Settings.h"
#include "platform/DialogModel.h"
#include "script/saves/SceneState.h"

#include <string_view>

namespace velmor {

// What the dialog does to the sound that plays. The game's goes through the sound cues;
// the tests keep what was asked.
class SoundPreview {
public:
    virtual ~SoundPreview() = default;
    // The whole mix at the main volume `percent`.
    virtual void SetMainVolume(int percent) = 0;
    // The sound on `channel` (0 music, 1 and 2 effects, 3 voice) at the volume `percent`
    // of its kind.
    virtual void SetChannelVolume(int channel, int percent) = 0;
    // The voice "V_TEST" on channel 3 from its start, also with voices switched off, then
    // at the voice volume `percent`.
    virtual void TestVoice(int percent) = 0;
    // The effect "INS02" once on `channel` (1 or 2), then at the effect volume `percent`.
    virtual void TestEffect(int channel, int percent) = 0;
    // The mix and every channel at the levels the settings record gives now.
    virtual void ApplySettings() = 0;
};

class SoundSettingsDialog : public DialogModel {
public:
    // The sounds of the voice and effect tests, from the sound archive's "voice/" and "se/".
    static constexpr std::u16string_view kTestVoice = u"V_TEST";
    static constexpr std::u16string_view kTestEffect = u"INS02";
    static constexpr int kVoiceOn = 1046; // radios "あり" and "なし" of each switch
    static constexpr int kVoiceOff = 1047;
    static constexpr int kMusicOn = 1048;
    static constexpr int kMusicOff = 1049;
    static constexpr int kEffectsOn = 1050;
    static constexpr int kEffectsOff = 1051;
    static constexpr int kMain = 1052; // sliders 0 … 100
    static constexpr int kMusic = 1053;
    static constexpr int kVoice = 1054;
    static constexpr int kEffects = 1055;
    static constexpr int kVoiceTest = 1056;
    static constexpr int kEffectTest = 1057;

    // `settings` is copied; `sound` and `scene` (whose looping effect the effect test leaves
    // playing) must outlive the dialog.
    SoundSettingsDialog(const SETTINGS& settings, SoundPreview& sound, const SceneState& scene);

    void OnOpen() override;
    // The two tests; OK reads the switches and ends; cancel puts the sound back as the
    // settings have it and ends.
    void OnCommand(int id) override;
    // A slider moved: its volume is heard at once.
    void OnChange(int id) override;

    const SETTINGS& Copy() const { return m_copy; }

private:
    SETTINGS m_copy;
    SoundPreview& m_sound;
    const SceneState& m_scene;
};

// Takes over what the dialog ended with OK on: `copy` replaces the settings record and
// the sound follows its switches and volumes.
void TakeSoundSettings(const SETTINGS& copy, SoundPreview& sound);

class GameSession;

// Runs dialog 115 over the settings with `sound` beside `scene`, or with the sound the
// session's cues play beside its scene.
void OpenSoundSettings(SoundPreview& sound, const SceneState& scene);
void OpenSoundSettings(GameSession& session);

} // namespace velmor
