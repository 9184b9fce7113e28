/*
 * Converts game levels to buffer attenuation and attenuation to linear gain. Both ends are
 * clamped, so log10 and pow only ever see values inside the range.
 */
#include "sound/Attenuation.h"

#include <cmath>

namespace velmor {

int32_t VolumeToAttenuation(int level) {
    if (level <= 0) {
        return kVolumeSilent;
    }
    if (level >= 255) {
        return kVolumeFull;
    }
    // The division is in double, so 128 / 255 does not truncate to 0.
    return static_cast<int32_t>(1000.0 * std::log10(level / 255.0));
}

double AttenuationToGain(int32_t volume) {
    if (volume <= kVolumeSilent) {
        return 0.0;
    }
    if (volume >= kVolumeFull) {
        return 1.0;
    }
    return std::pow(10.0, volume / 2000.0);
}

} // namespace velmor
