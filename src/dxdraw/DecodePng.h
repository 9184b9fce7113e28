// PNG pictures into a bitmap, with libpng reading from memory.
#pragma once

#include "dxdraw/DecodedDib.h"

#include <cstddef>
#include <cstdint>

namespace velmor::DxDraw {

// The picture as a bitmap: 32-bit B, G, R, A where the picture has alpha or a
// transparency chunk, 24-bit B, G, R for colour, palettised for palette and grey
// pictures. Samples of 16 bits are cut to 8, 2-bit pixels widen to a byte. Library
// errors and warnings show a message box ("libpng error", "libpng warning"); after an
// error the result is empty.
DecodedDib DecodePng(const uint8_t* data, size_t size);

} // namespace velmor::DxDraw
