// A plain bitmap for the dialogs (the save thumbnails and the settings previews): header,
// palette and pixels, without the surface machinery.
#pragma once

#include <cstdint>
#include <memory>

namespace velmor::DxDraw {

class DibSection {
public:
    DibSection() = default;
    DibSection(const DibSection&) = delete;
    DibSection& operator=(const DibSection&) = delete;

    // Makes a zero-filled bitmap; false, with everything released, when it cannot.
    bool Create(int32_t width, int32_t height, int32_t bpp);

    const uint8_t* GetHeader() const { return m_pHeader.get(); }
    uint32_t GetHeaderSize() const { return m_nHeaderSize; }
    int32_t GetRowLength() const { return m_nRowLength; }
    uint8_t* GetBits() const { return m_pBits; }
    uint32_t GetImageSize() const { return m_nImageSize; }
    uint8_t* GetPalette() const { return m_pPalette; }
    uint32_t GetPaletteCount() const { return m_nPaletteCount; }

private:
    void Free();

    std::unique_ptr<uint8_t[]> m_pHeader;
    uint32_t m_nHeaderSize = 0;
    int32_t m_nRowLength = 0;
    uint8_t* m_pBits = nullptr;
    uint32_t m_nImageSize = 0;
    uint8_t* m_pPalette = nullptr;
    uint32_t m_nPaletteCount = 0;
    std::unique_ptr<uint8_t[]> m_pBitmap; // the bitmap: owns the pixel memory
};

} // namespace velmor::DxDraw
