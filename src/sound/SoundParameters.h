// What the sound device is started with, built from the settings.
#pragma once

#include <cstdint>

namespace velmor {

struct SettingsRecord;

struct SoundParameters {
    bool soundOn = true;         // false with the "-S" switch
    uint32_t sampleRate = 44100; // output frames a second
    uint16_t channels = 2;
    uint16_t bitsPerSample = 16;
    int threadPriority = 1; // the streaming thread's: 1 above normal, 2 highest
    int streamSize = 4;     // segment length in eighths of a second, 1 … 16

    // From `SoundFreq`, `SoundPriority` and `StreamSize`; `soundOff` for the "-S" switch.
    static SoundParameters FromSettings(const SettingsRecord& settings, bool soundOff);
};

// The output rate of a `SoundFreq` setting: 0 44,100, 1 22,050, 2 11,025, others 44,100.
uint32_t SoundRateForSetting(int32_t soundFreq);

// A `StreamSize` setting within 1 … 16 eighths of a second: a segment of none would never
// advance, and a longer one only delays the stream.
int StreamSizeForSetting(int32_t streamSize);

} // namespace velmor
