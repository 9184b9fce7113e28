#include "platform/sdl/SdlAudioOutput.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

namespace velmor {

namespace {

// The device's buffer: about 25 ms, a power of two as SDL prefers, so the mix answers a
// volume change or a stop quickly while a late frame of the game does not starve it.
Uint16 AudioBufferFrames(uint32_t rate) {
    Uint16 frames = 256;
    while (frames < 4096 && frames * 40u < rate) {
        frames *= 2;
    }
    return frames;
}

void SDLCALL PullAudio(void* user, Uint8* stream, int len) {
    auto* pull = static_cast<Platform::AudioPull*>(user);
    (*pull)(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 4);
}

} // namespace

bool SdlAudioOutput::Open(uint32_t rate, Platform::AudioPull pull) {
    Close();
    if (rate == 0 || !pull) {
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "velmor: no audio output, the game runs silent: %s\n", SDL_GetError());
        return false;
    }
    m_pull = std::move(pull);
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(rate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = AudioBufferFrames(rate);
    want.callback = PullAudio;
    want.userdata = &m_pull;
    // No changes allowed: SDL converts to what the device takes, so the mix keeps its rate.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) {
        std::fprintf(stderr, "velmor: no audio device, the game runs silent: %s\n", SDL_GetError());
        m_pull = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_device = device;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlAudioOutput::Close() {
    if (m_device == 0) {
        return;
    }
    SDL_CloseAudioDevice(m_device); // waits for a pull under way
    m_device = 0;
    m_pull = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace velmor
