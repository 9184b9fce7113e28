// Pixels of the shots a headless run writes, read back from their decoded bitmaps.
#pragma once

#include "dxdraw/DecodedDib.h"

#include <cstddef>
#include <cstdint>

namespace velmor::test {

// Pixel (x, y) of a decoded bottom-up bitmap (its 40-byte header, then the rows) as
// 0xRRGGBB. The caller checks that the bitmap decoded (at least its header).
inline uint32_t DibPixel(const velmor::DxDraw::DecodedDib& dib, int x, int y) {
    const int32_t width = int32_t(dib[4] | dib[5] << 8 | dib[6] << 16 | dib[7] << 24);
    const int32_t height = int32_t(dib[8] | dib[9] << 8 | dib[10] << 16 | dib[11] << 24);
    const int bytes = (dib[14] | dib[15] << 8) / 8;
    const size_t row = (size_t(width) * size_t(bytes) + 3) & ~size_t(3);
    const uint8_t* p = dib.data() + 40 + row * size_t(height - 1 - y) + size_t(x * bytes);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

} // namespace velmor::test
