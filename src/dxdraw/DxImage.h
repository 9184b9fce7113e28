// A device-independent bitmap in memory with an attachable drawing context: the base of
// every surface. Pixels of 32-bit images are bytes B, G, R, T with T = 255 - alpha.
#pragma once

#include "archive/IArchive.h"
#include "dxdraw/BitmapInfoHeader.h"
#include "dxdraw/DeviceContext.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace velmor::DxDraw {

class DxImage {
public:
    // Images larger than this in either direction, or with more pixel bytes than
    // kMaxBytes, are refused: a corrupt header must not allocate without bound.
    static constexpr int32_t kMaxDimension = 32767;
    static constexpr int64_t kMaxBytes = int64_t(256) << 20;

    explicit DxImage(int32_t bpp) : m_nBpp(bpp) {}
    DxImage(const DxImage&) = delete;
    DxImage& operator=(const DxImage&) = delete;
    virtual ~DxImage();

    // Makes a zero-filled bitmap of width × height (a negative height is top-down).
    virtual bool Create(int32_t width, int32_t height);
    // Converts a bitmap (info header, its palette, then pixels unless `bits` is given)
    // into this 32-bit image. The caller vouches that the data is complete.
    virtual bool LoadFromDib(const uint8_t* header, const uint8_t* bits);
    // The same for data of `size` bytes from `header` on (pixels follow the palette):
    // false when the data is shorter than its header says.
    bool LoadFromDibData(const uint8_t* header, size_t size);
    // Reads the named member of `archive`, or with a null archive the file `name`, and
    // decodes it by its first bytes.
    virtual bool Load(IArchive* archive, std::u16string_view name);
    // Decodes a whole picture file held in memory by its first bytes.
    bool LoadFromMemory(const uint8_t* data, size_t size);
    virtual bool SaveBmp24(std::u16string_view path);
    virtual bool SaveBmp32(std::u16string_view path);
    // Nested attach and release of the drawing context: the first GetDC makes it, the
    // ReleaseDC that brings the count to 0 deletes it.
    virtual DeviceContext* GetDC();
    virtual int32_t ReleaseDC();

    int32_t GetWidth() const { return m_pHeader ? m_info.biWidth : 0; }
    int32_t GetHeight() const { return m_pHeader ? m_info.biHeight : 0; }
    int32_t GetBpp() const { return m_pHeader ? m_nBpp : 0; }
    int32_t GetPitch() const;
    uint8_t* GetPixelAddress(int32_t x, int32_t y) const;
    uint8_t* GetBits() const { return m_pBits; }
    const uint8_t* GetHeader() const { return m_pHeader.get(); }
    int32_t GetRowLength() const { return int32_t(DibRowLength(m_nBpp, GetWidth())); }
    // The context attached now, or null.
    DeviceContext* GetAttachedDC() const { return m_pDC.get(); }
    int32_t GetDCCount() const { return m_nDCCount; }
    BitmapView GetView() const;

private:
    bool WriteBmp(std::u16string_view path, int32_t bitCount) const;
    void ConvertRows(const BITMAPINFOHEADER& src, const uint8_t* palette, uint32_t paletteCount,
                     const uint8_t* bits);

    std::unique_ptr<uint8_t[]> m_pBitmap; // the bitmap: owns the pixel memory
    BitmapView m_selectedBefore;          // what the context showed before
    std::unique_ptr<uint8_t[]> m_pHeader; // info header and palette
    BITMAPINFOHEADER m_info;              // the header's fields, decoded
    uint8_t* m_pBits = nullptr;
    std::unique_ptr<DeviceContext> m_pDC;
    int32_t m_nDCCount = 0;
    int32_t m_nBpp;
};

} // namespace velmor::DxDraw
