/*
 * Builds the header, palette and pixel buffers a DibSection hands out. Create calls Free first, so
 * a failed Create leaves every buffer released and every count zero.
 */
#include "dxdraw/DibSection.h"

#include "dxdraw/BitmapInfoHeader.h"
#include "dxdraw/DxImage.h"

namespace velmor::DxDraw {

void DibSection::Free() {
    m_pBitmap.reset();
    m_pHeader.reset();
    m_pBits = nullptr;
    m_pPalette = nullptr;
    m_nHeaderSize = m_nImageSize = m_nPaletteCount = 0;
    m_nRowLength = 0;
}

bool DibSection::Create(int32_t width, int32_t height, int32_t bpp) {
    Free();
    // A negative height is accepted: the size checks use its magnitude, while the header keeps the
    // sign.
    int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
    int64_t row = DibRowLength(bpp, width);
    if (bpp < 1 || bpp > 32 || width < 1 || width > DxImage::kMaxDimension || rows < 1 ||
        rows > DxImage::kMaxDimension || row * rows > DxImage::kMaxBytes) {
        return false;
    }
    // Below 16 bits a full palette follows the header: 8 bits give 256 entries and 4 give 16.
    uint32_t paletteCount = bpp < 16 ? (1u << bpp) : 0;
    m_nHeaderSize = uint32_t(BITMAPINFOHEADER::kSize + 4 * paletteCount);
    m_pHeader = std::make_unique<uint8_t[]>(m_nHeaderSize); // palette zeroed
    BITMAPINFOHEADER info;
    info.biWidth = width;
    info.biHeight = height;
    info.biBitCount = uint16_t(bpp);
    info.Write(m_pHeader.get());
    m_nPaletteCount = paletteCount;
    m_pPalette = paletteCount ? m_pHeader.get() + BITMAPINFOHEADER::kSize : nullptr;
    m_nRowLength = int32_t(row);
    // The image size counts the height as passed, which is what the dialogs read back.
    m_nImageSize = uint32_t(row * rows);
    m_pBitmap = std::make_unique<uint8_t[]>(m_nImageSize);
    m_pBits = m_pBitmap.get();
    return true;
}

} // namespace velmor::DxDraw
