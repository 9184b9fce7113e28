// The RIFF "WAVE" reader for the static sounds: the format of the first "fmt " chunk and the
// samples of the first "data" chunk, found among the chunks inside the declared size.
#pragma once

#include "lib/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace velmor {

struct RiffWave {
    WAVEFORMATEX format;
    const uint8_t* data = nullptr; // inside the parsed bytes
    uint32_t dataBytes = 0;

    // False when the bytes do not begin with "RIFF", a size and "WAVE", or lack a "fmt "
    // chunk of at least 14 bytes or a "data" chunk. A data chunk that claims more bytes than
    // there are is cut at the end of the file. A 14-byte format (no bits per sample) takes its
    // sample size from the block alignment.
    static bool Parse(const uint8_t* bytes, size_t length, RiffWave& out);
};

} // namespace velmor
