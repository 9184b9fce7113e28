// Turns synthesised buffers into the files the engine plays: Ogg Vorbis streams through
// libvorbisenc, and RIFF PCM waves for the system archive's static sounds.
#pragma once

#include "SoundSynth.h"

#include <cstdint>
#include <vector>

namespace velmor::mksample {

// A whole Ogg Vorbis file (one logical stream with the given serial number, VBR at `quality`
// -0.1 … 1). libvorbis draws on no clock or random source, so equal input gives equal bytes.
// The stream's sample count is exactly the buffer's frame count. Throws std::runtime_error
// when the encoder refuses the settings.
std::vector<uint8_t> EncodeOggVorbis(const SoundBuffer& buffer, float quality, int serial);

// A RIFF "WAVE" file: a 16-byte "fmt " chunk (PCM, 16 bits) and a "data" chunk, samples
// rounded and clipped to 16 bits.
std::vector<uint8_t> EncodeWave(const SoundBuffer& buffer);

} // namespace velmor::mksample
