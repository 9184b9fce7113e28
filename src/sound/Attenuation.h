// The volume scales of the sound layer: game levels (0 … 255), buffer volumes in hundredths of
// a decibel (-10000 … 0, DirectSound's units) and the linear gains the mixer multiplies by.
#pragma once

#include <cstdint>

namespace velmor {

constexpr int32_t kVolumeSilent = -10000; // hundredths of a decibel: -100 dB counts as silence
constexpr int32_t kVolumeFull = 0;

// A level 0 … 255 as a buffer volume: 0 or less is silence, 255 or more full volume, and in
// between 1000 x log10(level / 255), truncated toward zero (128 gives -299).
int32_t VolumeToAttenuation(int level);

// The linear amplitude of a volume in hundredths of a decibel: 10^(volume / 2000), 1 at 0 and
// above, exactly 0 at -10000 and below.
double AttenuationToGain(int32_t volume);

} // namespace velmor
