// The process's sound device and the operations the game calls on it. Each forwards to
// GetSoundDevice(); see SoundDevice.h for what they do. The master volume is set on the
// device itself (GetSoundDevice().SetMasterVolume).
#pragma once

#include "sound/SoundDevice.h"

#include <array>
#include <string_view>

namespace velmor {

class SoundOutput;

SoundDevice& GetSoundDevice();

// 0 on success (also with sound off or no audio to open), else the failing code after a box.
int32_t InitSound(const SoundParameters& parameters, SoundOutput* output);
void ShutdownSound();
bool IsSoundAvailable();
int32_t PlayStream(IArchive* archive, std::u16string_view path, int channel, bool loop,
                   int frequency, int volume, int pan);
int32_t StartChannel(int channel, ComPtr<IStreamControl>& control, int frequency, int volume,
                     int pan, bool loop);
void StopChannel(int32_t playId);
void StopChannelAt(int number);
int IsChannelPlaying(int32_t playId);
int GetChannelState(int32_t playId);
int32_t GetChannelId(int number);
bool SetChannelVolume(int32_t playId, int32_t volume);
bool LoadStaticWave(int slot, const void* bytes, size_t length);
// The RIFF wave `path` of `archive` into static slot `slot`; false, with the slot empty, when
// the member is missing or is no wave.
bool LoadStaticWave(int slot, IArchive* archive, std::u16string_view path);
// The system archive's static sounds, by their slot: the choice's and the cancel's.
constexpr std::array<std::u16string_view, 2> kSystemSounds{u"SUBMIT.WAV", u"CANCEL.WAV"};

} // namespace velmor
