// The device-independent bitmap records: the 40-byte info header that leads every
// bitmap in memory and in BMP files, and the 14-byte file header of a BMP file. Both
// are read and written byte by byte in little-endian order, never by casting.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmor::DxDraw {

struct BITMAPINFOHEADER {
    static constexpr size_t kSize = 40;

    uint32_t biSize = kSize;
    int32_t biWidth = 0;
    int32_t biHeight = 0; // negative: rows stored top row first
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;

    // Reads the 40 bytes at `p`.
    static BITMAPINFOHEADER Read(const uint8_t* p);
    // Writes the 40 bytes to `p`.
    void Write(uint8_t* p) const;
};

struct BITMAPFILEHEADER {
    static constexpr size_t kSize = 14;
    uint32_t bfSize = 0;
    uint32_t bfOffBits = 0;
    // Writes "BM", the size, two zero reserved words and the data offset.
    void Write(uint8_t* p) const;
};

// Row length in bytes of a bitmap row: rows are padded to whole dwords. Partial bytes
// of 1- and 4-bit rows count as whole bytes, so a row always holds its pixels. Computed in
// 64 bits so that no width overflows.
inline int64_t DibRowLength(int64_t bpp, int64_t width) {
    return ((bpp * width + 31) / 32) * 4;
}

inline uint16_t ReadLe16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void WriteLe16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void WriteLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(v >> (8 * i));
    }
}

} // namespace velmor::DxDraw
