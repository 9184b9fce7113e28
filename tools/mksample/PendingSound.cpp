// Stand-ins for the sound maker while its synthesis is not yet part of the build: a silent
// Ogg-less member and a silent wave. They are weak, so the real MakeSound and
// MakeSystemWave replace them as soon as those are linked in.
#include "SoundMaker.h"

#include <cstring>

namespace velmor::mksample {

__attribute__((weak)) std::vector<uint8_t> MakeSound(const SoundRequest&) {
    return {};
}

__attribute__((weak)) std::vector<uint8_t> MakeSystemWave(const std::string&) {
    // A RIFF header for a wave without samples: PCM, 44.1 kHz, mono, 16 bits.
    static const uint8_t kEmpty[44] = {'R', 'I', 'F',  'F',  36,  0,   0,    0,    'W', 'A', 'V',
                                       'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                       1,   0,   0x44, 0xAC, 0,   0,   0x88, 0x58, 1,   0,   2,
                                       0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
    return {kEmpty, kEmpty + sizeof(kEmpty)};
}

} // namespace velmor::mksample
