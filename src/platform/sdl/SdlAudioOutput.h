// The audio output of the window build: an SDL audio device of the system's default output
// (SDL_AUDIODRIVER picks the driver) that pulls the game's mix on SDL's audio thread.
#pragma once

#include "platform/Platform.h"

#include <cstdint>

namespace velmor {

class SdlAudioOutput {
public:
    SdlAudioOutput() = default;
    ~SdlAudioOutput() { Close(); }
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Starts SDL's audio and a device for 16-bit stereo at `rate` frames a second, which
    // calls `pull` on SDL's audio thread until Close. False with a line on standard error
    // when there is no device: the game runs silent.
    bool Open(uint32_t rate, Platform::AudioPull pull);
    // Stops the device, waiting for a pull under way; nothing when none is open.
    void Close();

private:
    // Set before the device starts and cleared after it is closed, so the audio thread
    // reads it without a lock.
    Platform::AudioPull m_pull;
    uint32_t m_device = 0; // SDL_AudioDeviceID; 0 while none is open
};

} // namespace velmor
