// The scripts' sound cues: music (WAV), voices (VOI and the voice lines) and the two
// effect channels (S1A ... S2M), turned into sound archive paths and channel operations
// at the levels the settings give, with the scene state kept up to date so that a load
// can restart the music and the looping effects.
#pragma once

#include "script/core/PlayState.h"
#include "script/saves/SceneState.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

namespace velmor {

namespace TextScript {
class IWaitSound;
}
class IArchive;
struct SettingsRecord;

// The channels of the sound device the cues play on.
constexpr int kMusicChannel = 0;
constexpr int kVoiceChannel = 3;
constexpr int kChannelCount = 4;

// Levels 0 … 255 by the settings. A sound whose switch is off is at 0; voices play at
// VoiceVolume × 255 / 100, music and effects at a tenth of their volume's level, so at the
// same setting they sit well below the voices.
enum class SoundKind { Music, Voice, Effect };
int SoundLevel(SoundKind kind, const SettingsRecord& settings);
// The whole mix: MainVolume × 255 / 100.
int MasterLevel(const SettingsRecord& settings);
// The kind of sound a channel plays: 0 music, 1 and 2 effects, 3 voice.
SoundKind ChannelSoundKind(int channel);

// What a music or voice cue left on its channel: the level it plays at and its name. The
// same music asked for again continues when the record still holds its name.
struct CurrentSound {
    static constexpr size_t kNameChars = 19;
    int state = 0; // always 0
    int level = 0;
    std::array<char16_t, kNameChars + 1> name{};

    // Keeps `text`, cut to kNameChars: the record is never overrun.
    void SetName(std::u16string_view text);
    std::u16string_view Name() const;
    // Whether the record holds `text` (case-insensitive). A longer name than the record
    // keeps never matches: only part of it is known, and another piece whose name begins
    // the same way must not pass for it.
    bool Holds(std::u16string_view text) const;
};

// The cues of the game that plays: the sound archive they play from, what the music and
// voice channels play, and the scene state the music and effects keep up to date. Voices
// wait while the play state skips.
class SoundCues {
public:
    SoundCues(const PlayState& play, SceneState& scene) : m_play(play), m_scene(scene) {}
    SoundCues(const SoundCues&) = delete;
    SoundCues& operator=(const SoundCues&) = delete;

    // The sound archive the cues play from ("bgm/", "voice/", "se/"); the spine sets it once
    // the data are mounted and clears it before they go. None: every cue plays nothing.
    void SetArchive(IArchive* archive) { m_archive = archive; }

    const CurrentSound& Current(int channel) const;

    // Channel 0 (music, "bgm/", loops) or 3 (voice, "voice/", once). `restart` is true only
    // when a load restores the music. The same music asked for again continues.
    void PlayMusicOrVoice(int channel, std::u16string_view name, bool restart);
    // A screen's music (the title's, the album's) on the music channel: the same music
    // already playing goes on, and a screen without music leaves the channel as it is.
    void PlayScreenMusic(std::u16string_view name);
    // Channel 1 or 2 ("se/"), from the start every time.
    void PlayEffect(int channel, std::u16string_view name, bool loop);

    // The script commands.
    void CueMusic(std::u16string_view name);                          // WAV; "00" stops
    void CueVoice(std::u16string_view name);                          // VOI; "00" stops
    void CueEffect(int channel, std::u16string_view name, bool loop); // S1A S1B S2A S2B
    void StopEffect(int channel);                                     // S1M S2M

    // The voice test of the sound settings: `name` from the start at `level`, heard even
    // while the settings switch voices off.
    void PlayTestVoice(std::u16string_view name, int level);
    // After a load: the music of a set music flag and the looping effects of `scene` start
    // again; effects played once do not.
    void Restore(const SceneState& scene);
    // Every playing channel at the level its kind has by the settings now (their switches
    // and volumes): at start-up and when the sound settings change.
    void ApplyLevels();

private:
    // Plays folder + name + ".ogg" on `channel` at `level`; nothing is reported when the
    // file is missing or there is no sound.
    void PlayAt(int channel, std::u16string_view folder, std::u16string_view name, bool loop,
                int level);
    SceneState::Field& EffectField(int channel);

    const PlayState& m_play;
    SceneState& m_scene;
    IArchive* m_archive = nullptr;
    std::array<CurrentSound, kChannelCount> m_current;
};

// The voice channel stopped (a page that ends with a click stops its voice).
void StopVoice();
// Whether a sound plays on `channel` now.
bool IsChannelSounding(int channel);
// The voice that plays now, for a click wait that ends with it; null when none plays.
std::shared_ptr<TextScript::IWaitSound> PlayingVoice();
// All four channels stopped (the end of every game run).
void StopAllSounds();

// The master volume from the settings.
void ApplyMasterVolume();
// Sets the sound playing on `channel` to `level` (0 … 255); nothing when none plays.
void SetChannelLevel(int channel, int level);

} // namespace velmor
