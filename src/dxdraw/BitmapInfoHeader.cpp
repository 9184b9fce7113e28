/*
 * Converts the two bitmap header records to and from their byte layouts. Each field sits at a
 * fixed offset in little-endian order. Signed fields pass through unsigned 32-bit values in both
 * directions.
 */
#include "dxdraw/BitmapInfoHeader.h"

namespace velmor::DxDraw {

BITMAPINFOHEADER BITMAPINFOHEADER::Read(const uint8_t* p) {
    BITMAPINFOHEADER h;
    h.biSize = ReadLe32(p);
    // Reinterprets the 32-bit pattern as signed. Example: 0xFFFFFFFF reads as -1, a height that
    // marks top-row-first storage.
    h.biWidth = int32_t(ReadLe32(p + 4));
    h.biHeight = int32_t(ReadLe32(p + 8));
    h.biPlanes = ReadLe16(p + 12);
    h.biBitCount = ReadLe16(p + 14);
    h.biCompression = ReadLe32(p + 16);
    h.biSizeImage = ReadLe32(p + 20);
    h.biXPelsPerMeter = int32_t(ReadLe32(p + 24));
    h.biYPelsPerMeter = int32_t(ReadLe32(p + 28));
    h.biClrUsed = ReadLe32(p + 32);
    h.biClrImportant = ReadLe32(p + 36);
    return h;
}

void BITMAPINFOHEADER::Write(uint8_t* p) const {
    WriteLe32(p, biSize);
    WriteLe32(p + 4, uint32_t(biWidth));
    WriteLe32(p + 8, uint32_t(biHeight));
    WriteLe16(p + 12, biPlanes);
    WriteLe16(p + 14, biBitCount);
    WriteLe32(p + 16, biCompression);
    WriteLe32(p + 20, biSizeImage);
    WriteLe32(p + 24, uint32_t(biXPelsPerMeter));
    WriteLe32(p + 28, uint32_t(biYPelsPerMeter));
    WriteLe32(p + 32, biClrUsed);
    WriteLe32(p + 36, biClrImportant);
}

// The record is 14 bytes: "BM" at 0, the size at 2, reserved words at 6 and the data offset at 10.
void BITMAPFILEHEADER::Write(uint8_t* p) const {
    p[0] = 'B';
    p[1] = 'M';
    WriteLe32(p + 2, bfSize);
    // The two 16-bit reserved words are written as one zero 32-bit value.
    WriteLe32(p + 6, 0);
    WriteLe32(p + 10, bfOffBits);
}

} // namespace velmor::DxDraw
