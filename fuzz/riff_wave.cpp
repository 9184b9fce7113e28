// The RIFF wave reader on arbitrary bytes, and a static wave slot made from them: whatever it
// accepts lies inside the input, and the slot's buffer holds the data chunk.
#include "sound/NullSoundOutput.h"
#include "sound/RiffWave.h"
#include "sound/SoundDevice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace velmor;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every rejected input writes a debug line; keep them out of the way. The sanitizers
    // write to the descriptor itself, so their reports still show.
    if (FILE* quiet = std::fopen("/dev/null", "w")) {
        stderr = quiet;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static NullSoundOutput output;
    static SoundDevice device;
    static const bool started = device.Init(SoundParameters{}, &output) == 0;
    if (!started) {
        std::abort();
    }
    RiffWave wave;
    const bool parsed = RiffWave::Parse(data, size, wave);
    if (parsed && (wave.data < data || wave.dataBytes > size - size_t(wave.data - data))) {
        std::abort();
    }
    const bool loaded = device.LoadStaticWave(0, data, size);
    if (loaded && !parsed) {
        std::abort();
    }
    if (SecondaryBuffer* buffer = device.StaticWave(0)) {
        void* piece = nullptr;
        uint32_t bytes = 0;
        if (buffer->Lock(0, 0, &piece, &bytes, nullptr, nullptr, dsb::kLockEntireBuffer) != kDsOk ||
            bytes > wave.dataBytes || std::memcmp(piece, wave.data, bytes) != 0) {
            std::abort();
        }
        buffer->Unlock(piece, bytes, nullptr, 0);
    }
    return 0;
}
