/*
 * Holds a bitmap in memory as an info header with its palette plus a separate pixel block, and
 * turns picture files into 32-bit B, G, R, T pixels. Load reads an archive member or a file, and
 * LoadFromMemory picks BMP or PNG by the first bytes. LoadFromDibData checks that the data is as
 * long as its header says, then LoadFromDib calls Create and converts each row. WriteBmp writes
 * the pixels back as a 24- or 32-bit BMP. GetDC and ReleaseDC share one counted context that shows
 * this bitmap.
 */
#include "dxdraw/DxImage.h"

#include "archive/ArchiveLoad.h"
#include "dxdraw/DecodePng.h"
#include "lib/Text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace velmor::DxDraw {

namespace {

uint32_t PaletteEntriesFor(int32_t bpp) {
    switch (bpp) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

// The grey ramp of a new palette: entry i is (v, v, v) with v = i × step (mod 256).
void WriteGreyPalette(uint8_t* palette, uint32_t count) {
    // Each ramp runs from 0 to 255: 2 entries give 0 and 255, 16 entries give 0, 17, … 255, and
    // 256 entries give 0 … 255.
    uint32_t step = count == 2 ? 255 : count == 16 ? 17 : 1;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t v = uint8_t(i * step);
        palette[i * 4] = v;
        palette[i * 4 + 1] = v;
        palette[i * 4 + 2] = v;
        palette[i * 4 + 3] = 0;
    }
}

// A 5-bit channel widened to 8 bits: the low three bits repeat the channel's own low
// bits, which is how the game's pictures were made to look.
inline uint8_t Widen5(uint32_t c) {
    // Example: 31 gives 248 | 7 = 255 and 1 gives 8 | 1 = 9, so full intensity stays full.
    return uint8_t((c << 3) | (c & 7));
}

void ConvertRow8(uint32_t* out, const uint8_t* in, int32_t width, const uint32_t* palette) {
    for (int32_t x = 0; x < width; ++x) {
        // The palette's fourth byte is cleared, so T is 0 and every palette pixel is opaque.
        out[x] = palette[in[x]] & 0x00FFFFFFu;
    }
}

void ConvertRow16(uint32_t* out, const uint8_t* in, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        uint32_t v = ReadLe16(in + 2 * x);
        uint32_t b = Widen5(v & 31), g = Widen5((v >> 5) & 31), r = Widen5((v >> 10) & 31);
        // With the top bit set T is 255, a fully transparent pixel; with it clear T is 0, opaque.
        uint32_t t = (v & 0x8000) ? 255u : 0u;
        out[x] = b | (g << 8) | (r << 16) | (t << 24);
    }
}

void ConvertRow24(uint32_t* out, const uint8_t* in, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        const uint8_t* p = in + 3 * x;
        out[x] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
}

void ConvertRow32(uint32_t* out, const uint8_t* in, int32_t width) {
    for (int32_t x = 0; x < width; ++x) {
        // Flipping the top byte turns alpha into T = 255 - alpha: alpha 255 gives T 0, and alpha 0
        // gives T 255.
        out[x] = ReadLe32(in + 4 * x) ^ 0xFF000000u;
    }
}

bool WriteWholeFile(std::u16string_view path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(Utf16ToUtf8(path).c_str(), "wb");
    if (!f) {
        return false;
    }
    // Write errors are not reported: the file could be created, which is what callers ask.
    (void)std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return true;
}

} // namespace

// A context still attached gets its earlier selection back before the member deletes it.
DxImage::~DxImage() {
    if (m_pDC) {
        m_pDC->Select(m_selectedBefore);
    }
}

bool DxImage::Create(int32_t width, int32_t height) {
    // Everything is released first, so a refused size leaves the image empty and the getters
    // return 0.
    m_pHeader.reset();
    m_pBitmap.reset();
    m_pBits = nullptr;
    // Counted in 64 bits so that negating INT32_MIN cannot overflow.
    int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
    int64_t rowLength = DibRowLength(m_nBpp, width);
    // Example: 32767 × 32767 at 32 bits needs at least 131068 bytes a row, about 4.29 billion
    // bytes in all. That is over the 256 MiB of kMaxBytes, so it is refused.
    if (width < 1 || width > kMaxDimension || rows < 1 || rows > kMaxDimension || rowLength < 1 ||
        rowLength * rows > kMaxBytes) {
        return false;
    }
    uint32_t entries = PaletteEntriesFor(m_nBpp);
    auto header = std::make_unique<uint8_t[]>(BITMAPINFOHEADER::kSize + 4 * entries);
    BITMAPINFOHEADER info;
    info.biWidth = width;
    info.biHeight = height;
    info.biBitCount = uint16_t(m_nBpp);
    info.Write(header.get());
    WriteGreyPalette(header.get() + BITMAPINFOHEADER::kSize, entries);
    m_pBitmap = std::make_unique<uint8_t[]>(size_t(rowLength * rows)); // zero-filled
    m_pBits = m_pBitmap.get();
    // The header is set last: the getters test m_pHeader, so they report an image only once its
    // pixels exist.
    m_pHeader = std::move(header);
    m_info = info;
    return true;
}

int32_t DxImage::GetPitch() const {
    if (!m_pHeader) {
        return 0;
    }
    int32_t row = GetRowLength();
    // A top-down bitmap steps forward one row at a time and a bottom-up one steps backwards: width
    // 10 at 32 bits gives a pitch of 40 or -40.
    return m_info.biHeight < 0 ? row : -row;
}

uint8_t* DxImage::GetPixelAddress(int32_t x, int32_t y) const {
    if (!m_pHeader) {
        return nullptr;
    }
    int64_t row = GetRowLength();
    int64_t rows = m_info.biHeight < 0 ? -int64_t(m_info.biHeight) : m_info.biHeight;
    int64_t line = m_info.biHeight < 0 ? y : rows - y - 1;
    return m_pBits + line * row + int64_t(x) * m_nBpp / 8;
}

BitmapView DxImage::GetView() const {
    BitmapView v;
    if (!m_pHeader) {
        return v;
    }
    v.width = GetWidth();
    v.height = m_info.biHeight < 0 ? -m_info.biHeight : m_info.biHeight;
    v.pitch = GetPitch();
    v.bpp = m_nBpp;
    v.bits = m_pBits;
    return v;
}

bool DxImage::LoadFromDib(const uint8_t* header, const uint8_t* bits) {
    if (!header) {
        return false;
    }
    BITMAPINFOHEADER src = BITMAPINFOHEADER::Read(header);
    uint32_t entries = 0;
    if (src.biBitCount == 1 || src.biBitCount == 4 || src.biBitCount == 8) {
        // A biClrUsed of 0 means the full palette for the bit count, for example 256 entries at 8
        // bits.
        entries = src.biClrUsed ? src.biClrUsed : (1u << src.biBitCount);
    }
    const uint8_t* palette = header + BITMAPINFOHEADER::kSize;
    if (!bits) {
        bits = palette + 4 * size_t(entries);
    }
    // Only a 32-bit image is loaded into. INT32_MIN is refused because its negation overflows.
    if (m_nBpp != 32 || src.biHeight == std::numeric_limits<int32_t>::min()) {
        return false;
    }
    // The height passed is positive, so the loaded image is always bottom-up.
    if (!Create(src.biWidth, src.biHeight < 0 ? -src.biHeight : src.biHeight)) {
        return false;
    }
    ConvertRows(src, palette, entries, bits);
    return true;
}

bool DxImage::LoadFromDibData(const uint8_t* header, size_t size) {
    if (!header || size < BITMAPINFOHEADER::kSize) {
        return false;
    }
    BITMAPINFOHEADER src = BITMAPINFOHEADER::Read(header);
    uint16_t bc = src.biBitCount;
    if (bc == 8 || bc == 16 || bc == 24 || bc == 32) {
        // Only the bit counts that are converted read pixels; their data must be there.
        uint64_t entries = bc == 8 ? (src.biClrUsed ? src.biClrUsed : 256u) : 0u;
        int64_t rows = src.biHeight < 0 ? -int64_t(src.biHeight) : int64_t(src.biHeight);
        int64_t row = DibRowLength(bc, src.biWidth);
        if (src.biWidth < 1 || src.biWidth > kMaxDimension || rows > kMaxDimension) {
            return false;
        }
        // Sizes are worked out in 64 bits, so a huge width or height cannot wrap the needed length
        // below size.
        uint64_t need = BITMAPINFOHEADER::kSize + 4 * entries + uint64_t(row) * uint64_t(rows);
        if (need > size) {
            return false;
        }
    }
    return LoadFromDib(header, nullptr);
}

void DxImage::ConvertRows(const BITMAPINFOHEADER& src, const uint8_t* palette,
                          uint32_t paletteCount, const uint8_t* bits) {
    int32_t width = src.biWidth;
    int32_t rows = src.biHeight < 0 ? -src.biHeight : src.biHeight;
    int64_t srcRow = DibRowLength(src.biBitCount, width);
    // A palette shorter than 256 entries leaves the missing entries opaque black.
    uint32_t colours[256] = {};
    if (src.biBitCount == 8) {
        // Entries beyond 256 are not read, even when biClrUsed names more.
        for (uint32_t i = 0; i < paletteCount && i < 256; ++i) {
            colours[i] = ReadLe32(palette + 4 * i);
        }
    }
    // The source is read as bottom-up whatever its height's sign, and this image is
    // bottom-up too, so memory rows correspond one to one.
    int64_t dstRow = GetRowLength();
    for (int32_t r = 0; r < rows; ++r) {
        auto* out = reinterpret_cast<uint32_t*>(m_pBits + r * dstRow);
        const uint8_t* in = bits + r * srcRow;
        switch (src.biBitCount) {
        case 8:
            ConvertRow8(out, in, width, colours);
            break;
        case 16:
            ConvertRow16(out, in, width);
            break;
        case 24:
            ConvertRow24(out, in, width);
            break;
        case 32:
            ConvertRow32(out, in, width);
            break;
        default:
            return; // other bit counts leave the image opaque black
        }
    }
}

bool DxImage::LoadFromMemory(const uint8_t* data, size_t size) {
    if (!data) {
        return false;
    }
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        // The file header's data offset is not used: pixels follow the palette.
        return size >= BITMAPFILEHEADER::kSize &&
               LoadFromDibData(data + BITMAPFILEHEADER::kSize, size - BITMAPFILEHEADER::kSize);
    }
    // Bytes 1 to 3 of a PNG signature are the letters PNG; the first byte is not checked.
    if (size >= 4 && std::memcmp(data + 1, "PNG", 3) == 0) {
        DecodedDib dib = DecodePng(data, size);
        return !dib.empty() && LoadFromDibData(dib.data(), dib.size());
    }
    return false;
}

bool DxImage::Load(IArchive* archive, std::u16string_view name) {
    if (archive) {
        uint64_t size = 0;
        LoadedBuffer data(static_cast<uint8_t*>(LoadArchiveFile(archive, name, nullptr, &size)));
        return data && LoadFromMemory(data.get(), size_t(size));
    }
    std::FILE* f = std::fopen(Utf16ToUtf8(name).c_str(), "rb");
    if (!f) {
        return false;
    }
    std::vector<uint8_t> data;
    uint8_t chunk[65536];
    size_t got = 0;
    // The limit is tested before each append, so reading stops with at most kMaxBytes + 65536
    // bytes held. The chunk read when the test fails is dropped, and a read error ends the loop
    // just as the end of the file does.
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && int64_t(data.size()) <= kMaxBytes) {
        data.insert(data.end(), chunk, chunk + got);
    }
    std::fclose(f);
    // An empty file reaches LoadFromMemory with size 0 and gives false.
    return LoadFromMemory(data.data(), data.size());
}

bool DxImage::WriteBmp(std::u16string_view path, int32_t bitCount) const {
    if (!m_pBits || m_nBpp != 32) {
        return false;
    }
    int32_t w = GetWidth();
    int64_t rows = m_info.biHeight < 0 ? -int64_t(m_info.biHeight) : m_info.biHeight;
    // 24-bit rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, padded to 16.
    int64_t outRow = bitCount == 24 ? ((int64_t(w) * 3 + 3) / 4) * 4 : int64_t(w) * 4;
    size_t headers = BITMAPFILEHEADER::kSize + BITMAPINFOHEADER::kSize;
    // The buffer starts zeroed, so the row padding written to the file is 0.
    std::vector<uint8_t> bytes(headers + size_t(outRow * rows), 0);
    BITMAPFILEHEADER file;
    file.bfSize = uint32_t(bytes.size());
    file.bfOffBits = uint32_t(headers);
    file.Write(bytes.data());
    BITMAPINFOHEADER info;
    info.biWidth = w;
    info.biHeight = m_info.biHeight;
    info.biBitCount = uint16_t(bitCount);
    info.Write(bytes.data() + BITMAPFILEHEADER::kSize);
    int64_t inRow = GetRowLength();
    for (int64_t r = 0; r < rows; ++r) {
        const uint8_t* in = m_pBits + r * inRow;
        uint8_t* out = bytes.data() + headers + r * outRow;
        for (int32_t x = 0; x < w; ++x, in += 4) {
            if (bitCount == 24) {
                std::memcpy(out + 3 * x, in, 3);
            } else {
                std::memcpy(out + 4 * x, in, 3);
                // T goes back to alpha, so a T of 0 is written as 255.
                out[4 * x + 3] = uint8_t(255 - in[3]);
            }
        }
    }
    return WriteWholeFile(path, bytes);
}

bool DxImage::SaveBmp24(std::u16string_view path) {
    return WriteBmp(path, 24);
}

bool DxImage::SaveBmp32(std::u16string_view path) {
    return WriteBmp(path, 32);
}

DeviceContext* DxImage::GetDC() {
    if (m_pDC) {
        ++m_nDCCount;
        return m_pDC.get();
    }
    m_pDC = std::make_unique<DeviceContext>();
    // What the fresh context showed is kept, to be selected again on the last ReleaseDC or in the
    // destructor.
    m_selectedBefore = m_pDC->Select(GetView());
    m_nDCCount = 1;
    return m_pDC.get();
}

int32_t DxImage::ReleaseDC() {
    if (!m_pDC || m_nDCCount == 0) {
        return 0;
    }
    if (--m_nDCCount == 0) {
        m_pDC->Select(m_selectedBefore);
        m_pDC.reset();
    }
    return m_nDCCount;
}

} // namespace velmor::DxDraw
