/*
 * Decodes a PNG held in memory into the DecodedDib block. DecodePng sets up libpng to read from a
 * PngSource through ReadFromMemory, then RunPng sets the jump buffer that OnPngError longjmps to.
 * ReadPng chooses transforms, lays out the block, fills any palette and reads rows straight into
 * it. Every failure ends in an empty block.
 */
#include "dxdraw/DecodePng.h"

#include "lib/Text.h"
#include "lib/WinTypes.h"
#include "platform/Platform.h"

#include <csetjmp>
#include <cstring>
#include <string>

#include <png.h>

namespace velmor::DxDraw {

namespace {

// Does nothing when no platform exists, and a null message shows as empty text.
void ShowPngMessage(png_const_charp message, const char16_t* caption, unsigned icon) {
    if (!HasPlatform()) {
        return;
    }
    std::u16string text = Utf8ToUtf16(message ? message : "");
    text += u"\n\nOnMemory:\n";
    GetPlatform().MessageBox(text, caption, mb::kOk | icon);
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    ShowPngMessage(message, u"libpng error", mb::kIconError);
    // png_longjmp lands at the setjmp in RunPng, which returns false; nothing after this runs.
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp message) {
    ShowPngMessage(message, u"libpng warning", mb::kIconWarning);
}

// The read position: copies the next bytes and never reads past the end.
struct PngSource {
    const uint8_t* pos;
    const uint8_t* end;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // A read past the end goes through png_error to OnPngError and its longjmp, so the memcpy
    // never reads beyond the buffer.
    if (count > png_size_t(src->end - src->pos)) {
        png_error(png, "Read Error");
    }
    std::memcpy(out, src->pos, count);
    src->pos += count;
}

struct PngJob {
    png_structp png;
    png_infop info;
    DecodedDib* dib;
    std::vector<png_bytep>* rows;
};

// Chooses the output form; returns the palette entries of a palettised result.
uint32_t SetTransforms(png_structp png, png_infop info) {
    int depth = png_get_bit_depth(png, info);
    int type = png_get_color_type(png, info);
    bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (depth == 16) {
        png_set_strip_16(png);
    }
    // Only 2-bit pixels widen to a byte; 1- and 4-bit pixels stay packed to match the 1- and 4-bit
    // bitmap forms.
    if (depth == 2) {
        png_set_packing(png);
        depth = 8;
    }
    if (type == PNG_COLOR_TYPE_PALETTE || type == PNG_COLOR_TYPE_GRAY) {
        if (!trns) {
            // Stays palettised: depth 1 gives 2 entries, 4 gives 16, and 8 (including widened
            // 2-bit and stripped 16-bit) gives 256.
            return 1u << std::min(depth, 8);
        }
        png_set_expand(png); // palette to RGB, grey to 8 bits, tRNS to alpha
    } else if (trns) {
        png_set_tRNS_to_alpha(png);
    }
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (type == PNG_COLOR_TYPE_GRAY_ALPHA || trns) {
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER); // no-op where alpha exists
    }
    png_set_bgr(png);
    return 0;
}

void FillPalette(png_structp png, png_infop info, DecodedDib& dib, uint32_t entries) {
    uint8_t* pal = DibPalette(dib);
    if (png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY) {
        for (uint32_t j = 0; j < entries; ++j) {
            // Grey levels spread evenly over 0..255. With 16 entries, index 1 is 17 and index 15
            // is 255; with 2 entries they are 0 and 255.
            uint8_t v = uint8_t(entries > 1 ? j * 255 / (entries - 1) : 0);
            pal[4 * j] = pal[4 * j + 1] = pal[4 * j + 2] = v;
        }
        return;
    }
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count)) {
        for (uint32_t j = 0; j < entries && j < uint32_t(count); ++j) {
            pal[4 * j] = colours[j].blue;
            pal[4 * j + 1] = colours[j].green;
            pal[4 * j + 2] = colours[j].red;
        }
    }
}

// Everything that may fail inside the library; no object with a destructor lives in
// this frame, so leaving it through longjmp is sound.
bool ReadPng(PngJob& job) {
    png_read_info(job.png, job.info);
    uint32_t entries = SetTransforms(job.png, job.info);
    png_set_interlace_handling(job.png); // interlaced files read whole as well
    // Must follow the transform calls so the channels, depth and row bytes read next describe the
    // transformed output.
    png_read_update_info(job.png, job.info);
    uint32_t width = png_get_image_width(job.png, job.info);
    uint32_t height = png_get_image_height(job.png, job.info);
    uint32_t bits = uint32_t(png_get_channels(job.png, job.info)) *
                    uint32_t(png_get_bit_depth(job.png, job.info));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        return false;
    }
    int64_t row = AllocateDib(*job.dib, width, height, uint16_t(bits), entries);
    // libpng writes each transformed row whole, so it must fit in the padded bitmap row.
    if (row < 0 || int64_t(png_get_rowbytes(job.png, job.info)) > row) {
        return false;
    }
    if (entries) {
        FillPalette(job.png, job.info, *job.dib, entries);
    }
    uint8_t* rows = DibRows(*job.dib);
    job.rows->resize(height);
    // libpng gives the top row first, but the bitmap stores the bottom row first. PNG row y
    // therefore points at bitmap row height-1-y, so with height 3, row 0 starts at 2*row.
    for (uint32_t y = 0; y < height; ++y) {
        (*job.rows)[y] = rows + int64_t(height - 1 - y) * row;
    }
    png_read_image(job.png, job.rows->data());
    png_read_end(job.png, nullptr);
    return true;
}

bool RunPng(PngJob& job) {
    // setjmp sits in this small frame so the longjmp from OnPngError abandons ReadPng and returns
    // false.
    if (setjmp(png_jmpbuf(job.png))) {
        return false;
    }
    return ReadPng(job);
}

} // namespace

DecodedDib DecodePng(const uint8_t* data, size_t size) {
    DecodedDib dib;
    std::vector<png_bytep> rows;
    if (!data || size == 0) {
        return dib;
    }
    PngSource source{data, data + size};
    PngJob job{nullptr, nullptr, &dib, &rows};
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!job.png) {
        return dib;
    }
    job.info = png_create_info_struct(job.png);
    bool ok = false;
    if (job.info) {
        png_set_read_fn(job.png, &source, ReadFromMemory);
        png_set_user_limits(job.png, DxImage::kMaxDimension, DxImage::kMaxDimension);
        ok = RunPng(job);
    }
    png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    if (!ok) {
        // A failure after AllocateDib leaves a partly filled block, so it is cleared to keep empty
        // meaning failure.
        dib.clear();
    }
    return dib;
}

} // namespace velmor::DxDraw
