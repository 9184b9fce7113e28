/*
 * Walks the chunk list of a RIFF WAVE image held in memory. It takes the first usable format chunk
 * and the first data chunk, and points into the caller's bytes rather than copying them.
 * Little-endian fields are assembled byte by byte, so the host's byte order and the alignment of
 * the bytes do not matter.
 */
#include "sound/RiffWave.h"

#include <algorithm>
#include <cstring>

namespace velmor {

namespace {

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool IsTag(const uint8_t* p, const char (&tag)[5]) {
    return std::memcmp(p, tag, 4) == 0;
}

WAVEFORMATEX ReadFormat(const uint8_t* p, uint32_t size) {
    WAVEFORMATEX f;
    f.wFormatTag = U16(p);
    f.nChannels = U16(p + 2);
    f.nSamplesPerSec = U32(p + 4);
    f.nAvgBytesPerSec = U32(p + 8);
    f.nBlockAlign = U16(p + 12);
    if (size >= 16) {
        f.wBitsPerSample = U16(p + 14);
    } else if (f.nChannels > 0) {
        // A 14-byte format has no bits-per-sample field, so the sample size is derived: block
        // alignment 4 with 2 channels gives 16 bits. Zero channels skip the division.
        f.wBitsPerSample = static_cast<uint16_t>(f.nBlockAlign / f.nChannels * 8);
    }
    if (size >= 18) {
        f.cbSize = U16(p + 16);
    }
    return f;
}

} // namespace

bool RiffWave::Parse(const uint8_t* bytes, size_t length, RiffWave& out) {
    if (!bytes || length < 12 || !IsTag(bytes, "RIFF") || !IsTag(bytes + 8, "WAVE")) {
        return false;
    }
    // The chunks lie within the declared size, and within the bytes there are.
    const size_t end = std::min<size_t>(length, size_t(8) + U32(bytes + 4));
    bool haveFormat = false;
    bool haveData = false;
    size_t pos = 12;
    // Each step needs a whole 8-byte chunk header before the end. The walk stops as soon as both
    // chunks are found.
    while (pos + 8 <= end && !(haveFormat && haveData)) {
        const uint8_t* chunk = bytes + pos;
        const size_t body = pos + 8;
        const uint32_t size = U32(chunk + 4);
        const size_t available = end - body;
        if (!haveFormat && IsTag(chunk, "fmt ") && size >= 14 && size <= available) {
            out.format = ReadFormat(bytes + body, size);
            haveFormat = true;
        } else if (!haveData && IsTag(chunk, "data")) {
            out.data = bytes + body;
            // A data chunk whose size runs past the end is still taken, clamped to the bytes
            // available. The break below then ends the walk.
            out.dataBytes = static_cast<uint32_t>(std::min<size_t>(size, available));
            haveData = true;
        }
        // A chunk of any kind that claims more than remains ends the walk, because no later chunk
        // header can be located behind it.
        if (size > available) {
            break;
        }
        // Chunk bodies are padded to an even length, so a 5-byte chunk whose body starts at 20
        // puts the next header at 26.
        pos = body + size + (size & 1);
    }
    return haveFormat && haveData;
}

} // namespace velmor
