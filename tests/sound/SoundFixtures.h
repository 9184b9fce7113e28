// Fixtures for the sound tests: Ogg Vorbis streams encoded by libvorbisenc and decoded again
// by libvorbisfile alone (the reference the device's output is compared with), RIFF waves
// built byte by byte, scratch files, and a device stepped by hand.
#pragma once

#include "sound/NullSoundOutput.h"
#include "sound/SoundDevice.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmor::test {

using Bytes = std::vector<uint8_t>;
using Samples = std::vector<int16_t>; // interleaved

// A stream of `frames` frames of a tone with a slow swell and some noise, so that every
// sample differs from its neighbours.
Bytes MakeOgg(int rate, int channels, size_t frames, uint32_t seed = 1);

// The whole stream decoded by libvorbisfile from memory, and its ov_pcm_total.
struct Decoded {
    int channels = 0;
    long rate = 0;
    int64_t total = 0;
    Samples samples;
    size_t Frames() const { return channels ? samples.size() / channels : 0; }
};
Decoded DecodeOgg(const Bytes& ogg);

// `ogg` with the granule position of its last page set to `granule`, the page's checksum made
// good again: a damaged or hand-edited file that claims a length its data do not hold.
Bytes WithLastGranule(const Bytes& ogg, int64_t granule);

// A RIFF wave: "RIFF", the size (or `declaredSize` when given), "WAVE", then the chunks.
struct Chunk {
    std::string id;
    Bytes body;
    uint32_t declaredSize = UINT32_MAX; // UINT32_MAX: the body's size
};
Bytes MakeRiff(const std::vector<Chunk>& chunks, uint32_t declaredSize = UINT32_MAX);
// A 16-byte (or 14-byte) "fmt " body for PCM.
Bytes FmtBody(uint16_t channels, uint32_t rate, uint16_t bits, bool shortForm = false);

// A file in the test's scratch folder.
std::filesystem::path ScratchFile(const std::string& name, const Bytes& bytes);

// A device at `rate` with segments of `streamSize` eighths, run by hand.
class HandDevice {
public:
    explicit HandDevice(int streamSize = 4, uint32_t rate = 44100);
    ~HandDevice() { m_device.Shutdown(); }
    SoundDevice& operator*() { return m_device; }
    SoundDevice* operator->() { return &m_device; }
    // Mixes `frames` frames, then runs one update pass; returns the frames mixed.
    Samples Step(size_t frames);
    // Plays `ogg` from a scratch file; the play id or -1.
    int32_t Play(const Bytes& ogg, int channel, bool loop, int frequency = 4096, int volume = 0,
                 int pan = 0);

private:
    NullSoundOutput m_output;
    SoundDevice m_device;
    int m_files = 0;
};

} // namespace velmor::test
