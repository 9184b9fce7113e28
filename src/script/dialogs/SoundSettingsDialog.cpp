/*
 * Keeps the sound settings dialog's edits on its own copy of the settings while CueSoundPreview
 * lets the player hear each one at once on what is playing. Each slider move goes from OnChange
 * into the copy and to the SoundPreview, and each test button plays a sample at the copy's volume.
 * LevelAt works out a channel's level from a scratch copy of the live settings, so nothing reaches
 * the record before OK. OK hands the copy to TakeSoundSettings, which writes it into the record
 * and reapplies the sound. Cancel calls ApplySettings so that what plays returns to the record's
 * levels.
 */
#include "script/dialogs/SoundSettingsDialog.h"

#include "platform/Platform.h"
#include "script/core/GameSession.h"
#include "script/core/ScriptTrace.h"
#include "script/dialogs/DialogControls.h"
#include "sound/Attenuation.h"
#include "sound/Sound.h"

#include <algorithm>
#include <tuple>

namespace velmor {

namespace {

constexpr int kVolumeMax = 100;
constexpr int kVolumePage = 10;
constexpr int kVoiceGroup = 1;
constexpr int kMusicGroup = 2;
constexpr int kEffectsGroup = 3;
constexpr std::u16string_view kTestVoice = SoundSettingsDialog::kTestVoice;
constexpr std::u16string_view kTestEffect = SoundSettingsDialog::kTestEffect;

// Effect channel 1 may hold a looping effect of the scene; the test then takes channel 2
// rather than stop it.
int FreeEffectChannel(const SceneState& scene) {
    return scene.effect1.kind == SceneState::kEffectLoop ? 2 : 1;
}

// The level of the sound on `channel` with the volume of its kind at `percent`, by the
// switches of the settings, or as if switched on (`evenIfOff`).
int LevelAt(int channel, int percent, bool evenIfOff) {
    // A local copy, so overriding a volume or switch here never touches the live settings record.
    SettingsRecord settings = GetSettings();
    // The dialog's callers clamp to 0…100 first, so the narrowing keeps the value.
    const auto volume = static_cast<uint8_t>(percent);
    const SoundKind kind = ChannelSoundKind(channel);
    switch (kind) {
    case SoundKind::Music:
        settings.bgmVolume = volume;
        // `|=` only ever turns a switch on: with evenIfOff false the record's own switch decides,
        // and with true the sound is heard even when the player switched that kind off.
        settings.enableBgm |= evenIfOff ? 1 : 0;
        break;
    case SoundKind::Voice:
        settings.voiceVolume = volume;
        settings.enableVoice |= evenIfOff ? 1 : 0;
        break;
    case SoundKind::Effect:
        settings.seVolume = volume;
        settings.enableSe |= evenIfOff ? 1 : 0;
        break;
    }
    return SoundLevel(kind, settings);
}

// The game's sound: what the session's sound cues play.
class CueSoundPreview final : public SoundPreview {
public:
    explicit CueSoundPreview(SoundCues& sounds) : m_sounds(sounds) {}
    void SetMainVolume(int percent) override {
        SettingsRecord settings = GetSettings();
        settings.mainVolume = static_cast<uint8_t>(percent);
        // The main volume goes to the device's master attenuation rather than to any channel, so
        // every channel follows it.
        GetSoundDevice().SetMasterVolume(VolumeToAttenuation(MasterLevel(settings)));
    }
    void SetChannelVolume(int channel, int percent) override {
        // Passing false respects the current switches, so moving a slider for a switched-off kind
        // stays silent.
        SetChannelLevel(channel, LevelAt(channel, percent, false));
    }
    void TestVoice(int percent) override {
        // Passing true lets the test voice be heard even with voices switched off.
        m_sounds.PlayTestVoice(kTestVoice, LevelAt(kVoiceChannel, percent, true));
    }
    void TestEffect(int channel, int percent) override {
        // Playing comes before setting the level, so the level applies to the test effect now on
        // that channel.
        m_sounds.PlayEffect(channel, kTestEffect, false);
        SetChannelLevel(channel, LevelAt(channel, percent, false));
    }
    void ApplySettings() override {
        ApplyMasterVolume();
        m_sounds.ApplyLevels();
    }

private:
    SoundCues& m_sounds;
};

} // namespace

SoundSettingsDialog::SoundSettingsDialog(const SETTINGS& settings, SoundPreview& sound,
                                         const SceneState& scene)
    : m_copy(settings), m_sound(sound), m_scene(scene) {
    using namespace dialog;
    caption = u"サウンド設定";
    Add(Caption(u"ボイス"));
    // Each switch's two radios share a group number so that choosing one clears the other.
    Add(Radio(kVoiceOn, u"あり", kVoiceGroup));
    Add(Radio(kVoiceOff, u"なし", kVoiceGroup));
    Add(Caption(u"ＢＧＭ"));
    Add(Radio(kMusicOn, u"あり", kMusicGroup));
    Add(Radio(kMusicOff, u"なし", kMusicGroup));
    Add(Caption(u"効果音"));
    Add(Radio(kEffectsOn, u"あり", kEffectsGroup));
    Add(Radio(kEffectsOff, u"なし", kEffectsGroup));
    Add(Slider(kMain, u"全体音量", 0, kVolumeMax, kVolumePage, false));
    Add(Slider(kMusic, u"BGM", 0, kVolumeMax, kVolumePage, false));
    Add(Slider(kVoice, u"ボイス音量", 0, kVolumeMax, kVolumePage, false));
    Add(Slider(kEffects, u"効果音量", 0, kVolumeMax, kVolumePage, false));
    Add(Button(kVoiceTest, u"ボイス"));
    Add(Button(kEffectTest, u"効果音"));
    Add(Button(kDialogOk, u"OK"));
    Add(Button(kDialogCancel, u"キャンセル"));
}

void SoundSettingsDialog::OnOpen() {
    for (auto [on, off, value] : {std::tuple{kVoiceOn, kVoiceOff, m_copy.enableVoice},
                                  std::tuple{kMusicOn, kMusicOff, m_copy.enableBgm},
                                  std::tuple{kEffectsOn, kEffectsOff, m_copy.enableSe}}) {
        // The "on" and "off" radios always get opposite values, so exactly one of each pair starts
        // selected.
        Must(on).value = value ? 1 : 0;
        Must(off).value = value ? 0 : 1;
    }
    Must(kMain).value = m_copy.mainVolume;
    Must(kMusic).value = m_copy.bgmVolume;
    Must(kVoice).value = m_copy.voiceVolume;
    Must(kEffects).value = m_copy.seVolume;
}

void SoundSettingsDialog::OnChange(int id) {
    // The four slider ids, from kMain to kEffects, are contiguous, so this range test picks out
    // exactly the sliders.
    if (id < kMain || id > kEffects) {
        return; // the switches are read at OK
    }
    // Clamped before narrowing: a reported 130 becomes 100, and −5 becomes 0.
    const auto volume = static_cast<uint8_t>(std::clamp(Must(id).value, 0, kVolumeMax));
    switch (id) {
    case kMain:
        m_copy.mainVolume = volume;
        m_sound.SetMainVolume(volume);
        break;
    case kMusic:
        m_copy.bgmVolume = volume;
        m_sound.SetChannelVolume(kMusicChannel, volume);
        break;
    case kVoice:
        m_copy.voiceVolume = volume;
        m_sound.SetChannelVolume(kVoiceChannel, volume);
        break;
    case kEffects:
        m_copy.seVolume = volume;
        // Both effect channels get the new volume, because the effect test may play on either of
        // them.
        m_sound.SetChannelVolume(1, volume);
        m_sound.SetChannelVolume(2, volume);
        break;
    default:
        break;
    }
}

void SoundSettingsDialog::OnCommand(int id) {
    switch (id) {
    case kVoiceTest:
        // The tests use the copy's volumes, which are what the sliders show, not the saved
        // settings.
        m_sound.TestVoice(m_copy.voiceVolume);
        break;
    case kEffectTest:
        m_sound.TestEffect(FreeEffectChannel(m_scene), m_copy.seVolume);
        break;
    case kDialogOk:
        // Only the "on" radio of each pair is read, because the "off" radio is just its opposite.
        m_copy.enableVoice = Must(kVoiceOn).value ? 1 : 0;
        m_copy.enableBgm = Must(kMusicOn).value ? 1 : 0;
        m_copy.enableSe = Must(kEffectsOn).value ? 1 : 0;
        End(kDialogOk);
        break;
    case kDialogCancel:
        // What the sliders made heard goes back to the settings' volumes.
        m_sound.ApplySettings();
        End(kDialogCancel);
        break;
    default:
        break;
    }
}

void TakeSoundSettings(const SETTINGS& copy, SoundPreview& sound) {
    // Traced before the assignment, so the old record can be compared with the new values.
    TraceSettingChanges(GetSettings(), copy);
    // The cast assigns only the SETTINGS part of the live record, leaving anything else it holds
    // untouched.
    static_cast<SETTINGS&>(GetSettings()) = copy;
    sound.ApplySettings();
}

void OpenSoundSettings(SoundPreview& sound, const SceneState& scene) {
    SoundSettingsDialog dialog(GetSettings(), sound, scene);
    // Any result other than OK leaves the record as it was; a cancel has already restored the
    // sound inside the dialog.
    if (GetPlatform().RunDialog(dialog) == kDialogOk) {
        TakeSoundSettings(dialog.Copy(), sound);
    }
}

void OpenSoundSettings(GameSession& session) {
    CueSoundPreview sound(session.sounds);
    OpenSoundSettings(sound, session.scene);
}

} // namespace velmor
