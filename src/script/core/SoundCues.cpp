/*
 * Maps script sound cues onto device channels: music on 0, effects on 1 and 2, voice on 3. The cue
 * methods go through PlayMusicOrVoice or PlayEffect to PlayAt, which builds folder + name + ".ogg"
 * and plays it from the archive at a level taken from the settings. m_current remembers the name
 * and level each music or voice start used, so a repeated music cue lets the stream go on. The Cue
 * methods also write m_scene so that Restore can restart the music and looping effects after a
 * load. The free functions work on the device's channel ids directly and need no instance.
 */
#include "script/core/SoundCues.h"

#include "archive/IArchive.h"
#include "dxdraw/IWaitSound.h"
#include "lib/Format.h"
#include "lib/Text.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "platform/Platform.h"
#include "sound/Attenuation.h"
#include "sound/Sound.h"

#include <algorithm>
#include <string>

namespace velmor {

namespace {

// The local channel numbering must match the device's channel count, since m_current and every
// loop over channels index by it.
static_assert(kChannelCount == SoundDevice::kChannelCount);
// The cue name that stops music or voice instead of playing; it is compared without regard to
// ASCII case.
constexpr std::u16string_view kStopName = u"00";

// Traces "volume CHANNEL LEVEL" so a headless run can check the level each started or rescaled
// sound got.
void TraceLevel(int channel, int level) {
    if (HasPlatform()) {
        GetPlatform().Trace("volume", Format8("%d %d", channel, level));
    }
}

// Voices wait while the player skips or fast-forwards: the skip mode, or Ctrl or the right
// button held.
bool VoicesHeldBack(const PlayState& play) {
    return play.skip != 0 || (GetInputState().held & kSkipBits) != 0;
}

// The voice that played when a click wait began; the wait ends when it stops.
class VoiceWait final : public TextScript::IWaitSound {
public:
    explicit VoiceWait(int32_t playId) : m_playId(playId) {}
    // A channel state of 1 is the playing state, as every test in this file reads it.
    bool IsPlaying() override { return GetChannelState(m_playId) == 1; }
    void Stop() override { StopChannel(m_playId); }

private:
    int32_t m_playId;
};

} // namespace

// Settings volumes are percentages scaled to 0 … 255 with integer division: a voice volume of 50
// gives 50 × 255 / 100 = 127, and a music volume of 50 gives 127 / 10 = 12.
int SoundLevel(SoundKind kind, const SettingsRecord& settings) {
    switch (kind) {
    case SoundKind::Voice:
        return settings.enableVoice ? settings.voiceVolume * 255 / 100 : 0;
    case SoundKind::Music:
        return settings.enableBgm ? settings.bgmVolume * 255 / 100 / 10 : 0;
    case SoundKind::Effect:
        return settings.enableSe ? settings.seVolume * 255 / 100 / 10 : 0;
    }
    // Reached only for a value outside the enum.
    return 0;
}

int MasterLevel(const SettingsRecord& settings) {
    // Ignores the per-kind switches; a main volume of 100 gives 255.
    return settings.mainVolume * 255 / 100;
}

SoundKind ChannelSoundKind(int channel) {
    switch (channel) {
    case kMusicChannel:
        return SoundKind::Music;
    case kVoiceChannel:
        return SoundKind::Voice;
    // Any other channel, out-of-range numbers included, counts as an effect.
    default:
        return SoundKind::Effect;
    }
}

void CurrentSound::SetName(std::u16string_view text) {
    // Zero-fills first, so the copied name is always terminated: at most kNameChars of the
    // kNameChars + 1 slots are written.
    name.fill(0);
    std::copy_n(text.begin(), std::min(text.size(), kNameChars), name.begin());
}

std::u16string_view CurrentSound::Name() const {
    return std::u16string_view(name.data());
}

bool CurrentSound::Holds(std::u16string_view text) const {
    return text.size() <= kNameChars && EqualsIgnoreAsciiCase(Name(), text);
}

void SoundCues::PlayAt(int channel, std::u16string_view folder, std::u16string_view name, bool loop,
                       int level) {
    // For example, folder "voice/" and a name "A1" give the path "voice/A1.ogg".
    std::u16string path(folder);
    path += name;
    path += u".ogg";
    // Plays at the device's normal frequency, with the level turned into the device's attenuation;
    // a negative id means nothing started, and only a started sound is traced.
    const int32_t id = PlayStream(m_archive, path, channel, loop, SoundDevice::kNormalFrequency,
                                  VolumeToAttenuation(level), 0);
    if (id >= 0) {
        TraceLevel(channel, level);
    }
}

SceneState::Field& SoundCues::EffectField(int channel) {
    // Any channel other than 1 maps to effect 2's field, so callers must pass only 1 or 2.
    return channel == 1 ? m_scene.effect1 : m_scene.effect2;
}

const CurrentSound& SoundCues::Current(int channel) const {
    // Clamped so any number reads a record: -1 reads channel 0's, and 7 reads channel 3's.
    return m_current[size_t(std::clamp(channel, 0, kChannelCount - 1))];
}

void SoundCues::PlayMusicOrVoice(int channel, std::u16string_view name, bool restart) {
    const bool voice = channel == kVoiceChannel;
    const int32_t id = GetChannelId(channel);
    // With voices switched off, a voice cue only silences the channel; PlayTestVoice is the path
    // that bypasses this.
    if (voice && !GetSettings().enableVoice) {
        StopChannelAt(channel);
        return;
    }
    // A new voice cue always cuts the previous voice, and while the player skips, the new voice is
    // dropped rather than delayed; a restart skips both steps.
    if (voice && !restart) {
        StopChannelAt(channel);
        if (VoicesHeldBack(m_play)) {
            return;
        }
    }
    CurrentSound& record = m_current[size_t(channel)];
    // A stream already playing under the same name continues untouched, and the level recorded
    // when it started stays.
    if (GetChannelState(id) == 1 && record.Holds(name)) {
        return; // the same sound goes on
    }
    // The record is rewritten before the stream starts, so Current reports the new name even when
    // PlayAt finds no file.
    StopChannelAt(channel);
    const int level = SoundLevel(voice ? SoundKind::Voice : SoundKind::Music, GetSettings());
    record.state = 0;
    record.level = level;
    record.SetName(name);
    // Music loops; voices play once.
    PlayAt(channel, voice ? u"voice/" : u"bgm/", name, !voice, level);
}

void SoundCues::PlayScreenMusic(std::u16string_view name) {
    if (!name.empty()) {
        PlayMusicOrVoice(kMusicChannel, name, false);
    }
}

void SoundCues::PlayEffect(int channel, std::u16string_view name, bool loop) {
    StopChannelAt(channel);
    PlayAt(channel, u"se/", name, loop, SoundLevel(SoundKind::Effect, GetSettings()));
}

void SoundCues::CueMusic(std::u16string_view name) {
    SceneState::Field& music = m_scene.music;
    if (EqualsIgnoreAsciiCase(name, kStopName)) {
        StopChannelAt(kMusicChannel);
        // Clearing the scene field means a later load restores no music.
        music = {};
        return;
    }
    PlayMusicOrVoice(kMusicChannel, name, false);
    // The scene field is written even when the same music simply went on; Restore tests only that
    // the kind is non-zero.
    music.kind = 1;
    music.SetName(name);
}

void SoundCues::CueVoice(std::u16string_view name) {
    if (EqualsIgnoreAsciiCase(name, kStopName)) {
        // Voices leave no scene record, so a load never restarts one.
        StopChannelAt(kVoiceChannel);
        return;
    }
    PlayMusicOrVoice(kVoiceChannel, name, false);
}

void SoundCues::CueEffect(int channel, std::u16string_view name, bool loop) {
    PlayEffect(channel, name, loop);
    SceneState::Field& field = EffectField(channel);
    // Both kinds are recorded, but Restore and the debug window act only on the looping kind.
    field.kind = loop ? SceneState::kEffectLoop : SceneState::kEffectOnce;
    field.SetName(name);
}

void SoundCues::StopEffect(int channel) {
    StopChannelAt(channel);
    // Clearing the field keeps a load from restarting an effect the script stopped.
    EffectField(channel) = {};
}

// Skips the switch and skip checks of PlayMusicOrVoice and plays at the caller's level, but
// updates the voice record the same way.
void SoundCues::PlayTestVoice(std::u16string_view name, int level) {
    StopChannelAt(kVoiceChannel);
    CurrentSound& record = m_current[kVoiceChannel];
    record.state = 0;
    record.level = level;
    record.SetName(name);
    PlayAt(kVoiceChannel, u"voice/", name, false, level);
}

void StopVoice() {
    StopChannelAt(kVoiceChannel);
}

bool IsChannelSounding(int channel) {
    return GetChannelState(GetChannelId(channel)) == 1;
}

std::shared_ptr<TextScript::IWaitSound> PlayingVoice() {
    const int32_t id = GetChannelId(kVoiceChannel);
    // Null when nothing plays, so a click wait is never tied to a finished voice; the wait object
    // keeps the device id, not the channel number.
    if (GetChannelState(id) != 1) {
        return nullptr;
    }
    return std::make_shared<VoiceWait>(id);
}

void SoundCues::Restore(const SceneState& scene) {
    // Any non-zero kind counts as set; the same-name check still lets music that is already
    // playing go on.
    if (scene.music.kind != 0) {
        PlayMusicOrVoice(kMusicChannel, scene.music.Name(), true);
    }
    for (int channel : {1, 2}) {
        const SceneState::Field& field = channel == 1 ? scene.effect1 : scene.effect2;
        if (field.kind == SceneState::kEffectLoop) {
            PlayEffect(channel, field.Name(), true);
        }
    }
}

void StopAllSounds() {
    for (int channel = 0; channel < kChannelCount; ++channel) {
        StopChannelAt(channel);
    }
}

void ApplyMasterVolume() {
    // The master level goes to the device as a whole, on top of each channel's own level.
    GetSoundDevice().SetMasterVolume(VolumeToAttenuation(MasterLevel(GetSettings())));
}

void SetChannelLevel(int channel, int level) {
    // Traced only when the device accepted the change.
    if (SetChannelVolume(GetChannelId(channel), VolumeToAttenuation(level))) {
        TraceLevel(channel, level);
    }
}

void SoundCues::ApplyLevels() {
    for (int channel = 0; channel < kChannelCount; ++channel) {
        const int level = SoundLevel(ChannelSoundKind(channel), GetSettings());
        // Only music and voice keep records; effect levels are not remembered, because each effect
        // cue reads the settings again.
        if (channel == kMusicChannel || channel == kVoiceChannel) {
            m_current[size_t(channel)].level = level;
        }
        // Sent to every channel; SetChannelLevel leaves a channel with nothing playing as it is.
        SetChannelLevel(channel, level);
    }
}

} // namespace velmor
