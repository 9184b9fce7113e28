/*
 * Decodes a striped TIFF held in memory into the DecodedDib block. DecodeTiff opens libtiff over a
 * MemoryStream whose callbacks read the caller's bytes, and TiffCloser closes it on every return.
 * ReadTiff works out the bit count from the scanline size, lays out the block and copies any
 * colour map. ReadStrips then decodes each strip and copies its rows bottom-up, turning RGB to
 * BGR.
 */
#include "dxdraw/DecodeTiff.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>

#include <tiffio.h>

namespace velmor::DxDraw {

namespace {

// The stream libtiff reads through: a window on the caller's bytes.
struct MemoryStream {
    const uint8_t* data;
    toff_t size;
    toff_t pos;
};

tsize_t StreamRead(thandle_t h, tdata_t buf, tsize_t count) {
    auto* s = static_cast<MemoryStream*>(h);
    // Reads nothing for a non-positive count or at or past the end; otherwise copies at most the
    // bytes left.
    if (count <= 0 || s->pos >= s->size) {
        return 0;
    }
    toff_t n = std::min<toff_t>(toff_t(count), s->size - s->pos);
    std::memcpy(buf, s->data + s->pos, size_t(n));
    s->pos += n;
    return tsize_t(n);
}

tsize_t StreamWrite(thandle_t, tdata_t, tsize_t) {
    return 0;
}

toff_t StreamSeek(thandle_t h, toff_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(h);
    toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
    s->pos = base + offset; // reads past the end give nothing
    return s->pos;
}

int StreamClose(thandle_t) {
    return 0;
}

toff_t StreamSize(thandle_t h) {
    return static_cast<MemoryStream*>(h)->size;
}

// Returning 0 means no mapping, so libtiff takes all data through StreamRead.
int StreamMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}

void StreamUnmap(thandle_t, tdata_t, toff_t) {}

// The library's messages are not shown; a failing call reports through its result.
void QuietHandler(const char*, const char*, va_list) {}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// Rounds up to a bitmap bit count: 2 gives 4 and 16 gives 24. Anything above 32 gives 0, which
// ReadTiff rejects.
uint16_t RoundBitCount(uint32_t bits) {
    for (uint16_t b : {1, 4, 8, 24, 32}) {
        if (bits <= b) {
            return b;
        }
    }
    return 0;
}

// 16-bit colour map entries scale down when any is 256 or more; else the low bytes.
void ReadColorMap(TIFF* tif, uint16_t bitsPerSample, DecodedDib& dib, uint32_t entries) {
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    // More than 16 bits per sample would overflow the shift below, so such pictures keep the
    // zeroed palette.
    if (bitsPerSample > 16 || !TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) {
        return;
    }
    uint32_t n = std::min<uint32_t>(entries, 1u << bitsPerSample);
    bool wide = false;
    for (uint32_t i = 0; i < n; ++i) {
        // With wide entries, 65535 maps to 255 and 32768 to 127; otherwise each entry's low byte
        // is used as is.
        wide = wide || r[i] >= 256 || g[i] >= 256 || b[i] >= 256;
    }
    auto scale = [wide](uint16_t v) {
        return uint8_t(wide ? uint32_t(v) * 255 / 65535 : v & 0xFF);
    };
    uint8_t* pal = DibPalette(dib);
    for (uint32_t i = 0; i < n; ++i) {
        pal[4 * i] = scale(b[i]);
        pal[4 * i + 1] = scale(g[i]);
        pal[4 * i + 2] = scale(r[i]);
    }
}

void CopyRow(uint8_t* out, const uint8_t* in, size_t bytes, int64_t bytesPerPixel) {
    std::memcpy(out, in, bytes);
    if (bytesPerPixel == 3 || bytesPerPixel == 4) {
        // Swaps bytes 0 and 2 of each 3- or 4-byte pixel; the bound stops before a partial last
        // pixel.
        for (size_t x = 0; x + 2 < bytes; x += size_t(bytesPerPixel)) {
            std::swap(out[x], out[x + 2]);
        }
    }
}

bool ReadStrips(TIFF* tif, DecodedDib& dib, int64_t height, int64_t row, int64_t bytesPerPixel,
                int64_t scanline) {
    uint32_t rowsPerStrip = 0;
    if (!TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip) || rowsPerStrip == 0) {
        return false;
    }
    tmsize_t stripSize = TIFFStripSize(tif);
    if (stripSize <= 0 || stripSize > DxImage::kMaxBytes) {
        return false;
    }
    std::vector<uint8_t> strip(size_t(stripSize), 0);
    uint8_t* rows = DibRows(dib);
    // Copies the shorter of the bitmap row and the TIFF scanline, so neither is overrun.
    size_t copy = size_t(std::min(row, scanline));
    int64_t y = 0;
    for (uint32_t s = 0; y < height && s < TIFFNumberOfStrips(tif); ++s) {
        tmsize_t got = TIFFReadEncodedStrip(tif, s, strip.data(), stripSize);
        if (got < 0) {
            return false;
        }
        // A strip yields no more rows than it holds, than remain to fill, or than whole scanlines
        // it decoded. With 8 rows per strip and height 20, the third strip gives 4.
        int64_t n = std::min<int64_t>({int64_t(rowsPerStrip), height - y, got / scanline});
        for (int64_t i = 0; i < n; ++i, ++y) {
            // TIFF row y goes to bitmap row height-1-y, since the bitmap stores the bottom row
            // first; rows that no strip reached stay zero.
            CopyRow(rows + (height - 1 - y) * row, strip.data() + i * scanline, copy,
                    bytesPerPixel);
        }
    }
    return true;
}

DecodedDib ReadTiff(TIFF* tif) {
    DecodedDib dib;
    uint32_t width = 0, height = 0;
    uint16_t bitsPerSample = 1, photometric = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    int64_t scanline = TIFFScanlineSize64(tif);
    if (TIFFIsTiled(tif) || width == 0 || scanline <= 0) {
        return dib;
    }
    // Whole bytes per pixel times bits per sample: three 8-bit samples give 24, four give 32.
    int64_t bytesPerPixel = scanline / width;
    uint16_t bitCount = RoundBitCount(uint32_t(bytesPerPixel * bitsPerSample));
    uint32_t entries = bitCount <= 8 ? 1u << bitCount : 0;
    if (bitCount == 0) {
        return dib;
    }
    int64_t row = AllocateDib(dib, width, height, bitCount, entries, 2834);
    if (row < 0) {
        dib.clear();
        return dib;
    }
    // Only palette pictures copy a colour map; the others keep the zeroed palette from
    // AllocateDib.
    if (photometric == PHOTOMETRIC_PALETTE && entries) {
        ReadColorMap(tif, bitsPerSample, dib, entries);
    }
    if (!ReadStrips(tif, dib, height, row, bytesPerPixel, scanline)) {
        dib.clear();
    }
    return dib;
}

} // namespace

DecodedDib DecodeTiff(const uint8_t* data, size_t size) {
    if (!data || size == 0) {
        return {};
    }
    TIFFSetErrorHandler(QuietHandler);
    TIFFSetWarningHandler(QuietHandler);
    MemoryStream stream{data, toff_t(size), 0};
    // The stream lives in this frame, and the unique_ptr declared after it closes the TIFF before
    // the stream goes away.
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpen("", "r", &stream, StreamRead, StreamWrite,
                                                         StreamSeek, StreamClose, StreamSize,
                                                         StreamMap, StreamUnmap));
    if (!tif) {
        return {};
    }
    return ReadTiff(tif.get());
}

} // namespace velmor::DxDraw
