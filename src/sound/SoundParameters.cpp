/*
 * Turns the raw sound settings into SoundParameters, mapping the frequency code to an output rate
 * and clamping the stream size.
 */
#include "sound/SoundParameters.h"

#include "misc/Settings.h"

#include <algorithm>

namespace velmor {

uint32_t SoundRateForSetting(int32_t soundFreq) {
    switch (soundFreq) {
    case 1:
        return 22050;
    case 2:
        return 11025;
    default:
        return 44100;
    }
}

int StreamSizeForSetting(int32_t streamSize) {
    return std::clamp(streamSize, 1, 16);
}

SoundParameters SoundParameters::FromSettings(const SettingsRecord& settings, bool soundOff) {
    SoundParameters p;
    p.soundOn = !soundOff;
    p.sampleRate = SoundRateForSetting(settings.soundFreq);
    // Any positive SoundPriority picks 2 (highest); zero or a negative value keeps 1.
    p.threadPriority = settings.soundPriority > 0 ? 2 : 1;
    p.streamSize = StreamSizeForSetting(settings.streamSize);
    return p;
}

} // namespace velmor
