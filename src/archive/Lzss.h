// The engine's LZSS method: a 4096-byte window that starts zero-filled with the write
// position at 0xFEE; each flag byte gives eight items from bit 0 upwards, 1 = a literal
// byte, 0 = a two-byte reference b0, b1 to window position b0 | (b1 & 0xF0) << 4 with
// length (b1 & 0x0F) + 3. A reference may overlap the bytes it produces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmor {

// Decodes until the input is exhausted or out holds outSize bytes; never writes past
// outSize. Returns the number of bytes produced.
size_t LzssDecode(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize);

// Encodes data so that LzssDecode reproduces it (greedy matching over hash chains).
std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size);

} // namespace velmor
