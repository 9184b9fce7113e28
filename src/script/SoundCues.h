// The scripts' sound cues: music (WAV), voices (VOI and the voice lines) and the two
// effect channels (S1A ... S2M), turned into sound archive paths and channel operations
// at the levels the settings give, with the scene state kept up to date so that a load
// can restart the music and the looping effects.
#pragma once

#include "script/SceneState.h"

#include <memory>
#include <string_view>

namespace velmor {

namespace TextScript {
class IWaitSound;
}

// Channel 0 (music, "bgm/", loops) or 3 (voice, "voice/", once). `restart` is true only
// when a load restores the music. The same music asked for again continues.
void PlayMusicOrVoice(int channel, std::u16string_view name, bool restart);
// Channel 1 or 2 ("se/"), from the start every time.
void PlayEffect(int channel, std::u16string_view name, bool loop);

// The script commands.
void CueMusic(std::u16string_view name);                          // WAV; "00" stops
void CueVoice(std::u16string_view name);                          // VOI; "00" stops
void CueEffect(int channel, std::u16string_view name, bool loop); // S1A S1B S2A S2B
void StopEffect(int channel);                                     // S1M S2M

// The voice channel stopped (a page that ends with a click stops its voice).
void StopVoice();
// The voice that plays now, for a click wait that ends with it; null when none plays.
std::shared_ptr<TextScript::IWaitSound> PlayingVoice();
// After a load: the music of a set music flag and the looping effects of `scene` start
// again; effects played once do not.
void RestoreSounds(const SceneState& scene);
// All four channels stopped (the end of every game run).
void StopAllSounds();

} // namespace velmor
