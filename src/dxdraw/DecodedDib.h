// A decoded picture as one block: the 40-byte info header, the palette (B, G, R, 0 per
// entry) and the rows, bottom row first, each padded to a multiple of 4 bytes. This is
// the form LoadFromDibData reads. An empty block means the picture did not decode.
#pragma once

#include "dxdraw/BitmapInfoHeader.h"
#include "dxdraw/DxImage.h"

#include <cstdint>
#include <vector>

namespace velmor::DxDraw {

using DecodedDib = std::vector<uint8_t>;

// Lays out an empty bitmap of the given shape and returns the row length, or -1 when the
// picture is larger than an image may be (nothing is allocated then).
inline int64_t AllocateDib(DecodedDib& dib, int64_t width, int64_t height, uint16_t bitCount,
                           uint32_t paletteEntries, int32_t resolution = 0) {
    if (width < 1 || height < 1 || width > DxImage::kMaxDimension ||
        height > DxImage::kMaxDimension) {
        return -1;
    }
    int64_t row = DibRowLength(bitCount, width);
    if (row * height > DxImage::kMaxBytes) {
        return -1;
    }
    BITMAPINFOHEADER h;
    h.biWidth = int32_t(width);
    h.biHeight = int32_t(height);
    h.biBitCount = bitCount;
    h.biSizeImage = uint32_t(row * height);
    h.biXPelsPerMeter = resolution;
    h.biYPelsPerMeter = resolution;
    h.biClrUsed = paletteEntries;
    dib.assign(BITMAPINFOHEADER::kSize + 4 * size_t(paletteEntries) + size_t(row * height), 0);
    h.Write(dib.data());
    return row;
}

// The start of the palette and of the rows of a block made by AllocateDib.
inline uint8_t* DibPalette(DecodedDib& dib) {
    return dib.data() + BITMAPINFOHEADER::kSize;
}
inline uint8_t* DibRows(DecodedDib& dib) {
    return DibPalette(dib) + 4 * size_t(ReadLe32(dib.data() + 32));
}

} // namespace velmor::DxDraw
