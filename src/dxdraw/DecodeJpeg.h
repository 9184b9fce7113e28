// JPEG pictures into a 24-bit bitmap, with libjpeg reading from memory.
#pragma once

#include "dxdraw/DecodedDib.h"

#include <cstddef>
#include <cstdint>

namespace velmor::DxDraw {

// The picture as a 24-bit bitmap; empty when the data does not decode (a fatal library
// error returns here instead of ending the program). Colour and grey pictures decode;
// others (CMYK) do not.
DecodedDib DecodeJpeg(const uint8_t* data, size_t size);

} // namespace velmor::DxDraw
