// The scrambling of SAF index tables (flags bit 0). Each byte is combined by exclusive-or
// with a key byte that depends only on the byte's position, so the same call scrambles
// and unscrambles. The archive writer and the reader use these two functions alone.
//
// Key sequences (i = the byte's position inside its table):
//   entry tables (both layouts): period 16, key(i) = kEntryKey[i % 16] with
//     kEntryKey = 5A C3 1E 97 64 2B F0 8D 39 D6 72 0F B4 E1 48 A5;
//   name table (newer layout): over the whole table, key(i) = (0x6B + 0x1F * i) ^ (i >> 8),
//     taken modulo 256.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmor {

void SafScrambleEntries(uint8_t* table, size_t size);
void SafScrambleNames(uint8_t* table, size_t size);

} // namespace velmor
