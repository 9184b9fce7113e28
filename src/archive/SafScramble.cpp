/*
 * XORs SAF index tables in place with a key byte chosen only by each byte's position, so running
 * the same function again over the same bytes restores them. Entry tables repeat a 16-byte key,
 * while name tables compute each key byte from the position, and no state is kept between calls.
 */
#include "archive/SafScramble.h"

namespace velmor {

namespace {
constexpr uint8_t kEntryKey[16] = {0x5A, 0xC3, 0x1E, 0x97, 0x64, 0x2B, 0xF0, 0x8D,
                                   0x39, 0xD6, 0x72, 0x0F, 0xB4, 0xE1, 0x48, 0xA5};
} // namespace

void SafScrambleEntries(uint8_t* table, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        table[i] ^= kEntryKey[i % 16];
    }
}

void SafScrambleNames(uint8_t* table, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        table[i] ^= static_cast<uint8_t>((0x6B + 0x1F * i) ^ (i >> 8));
    }
}

} // namespace velmor
