// TIFF pictures into a bitmap, with libtiff reading from memory.
#pragma once

#include "dxdraw/DecodedDib.h"

#include <cstddef>
#include <cstdint>

namespace velmor::DxDraw {

// The picture as a bitmap of 1, 4, 8, 24 or 32 bits (8-bit samples of RGB and RGBA
// pictures turned to B, G, R(, A), palette pictures with their colour map); empty when
// the data does not decode. Tiled pictures are not read.
DecodedDib DecodeTiff(const uint8_t* data, size_t size);

} // namespace velmor::DxDraw
