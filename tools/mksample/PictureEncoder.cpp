/*
 * Encodes a Canvas into the bytes of a JPEG, PNG, TIFF or BMP file held in memory. BMP is written
 * by hand; the other three go through libjpeg, libpng and libtiff, with callbacks that send output
 * into a vector and error handlers that turn a library failure into an empty result and a message
 * in error. JPEG and TIFF drop alpha; PNG and BMP keep it.
 */
#include "PictureEncoder.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace velmor::mksample {

namespace {

constexpr int kJpegQuality = 85;

// Appends the low bytes first: 54 with 4 bytes gives 54, 0, 0, 0.
void PutLe(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// A 32-bit bottom-up BMP with straight alpha in the fourth byte of each B, G, R, A pixel.
std::vector<uint8_t> EncodeBmp(const Canvas& c) {
    // Four bytes per pixel with no row padding, since 32-bit rows are already 4-byte aligned; 800
    // × 600 gives 1,920,000.
    uint32_t pixels = static_cast<uint32_t>(c.Width() * c.Height() * 4);
    std::vector<uint8_t> out;
    out.reserve(54 + pixels);
    out.push_back('B');
    out.push_back('M');
    // File size: 14-byte file header plus 40-byte info header plus pixels; 54 is also the pixel
    // data offset below.
    PutLe(out, 54 + pixels, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<uint32_t>(c.Width()), 4);
    // A positive height marks the rows as stored bottom-up, which is why the loop starts at the
    // last row.
    PutLe(out, static_cast<uint32_t>(c.Height()), 4);
    PutLe(out, 1, 2);
    PutLe(out, 32, 2);
    PutLe(out, 0, 4);
    PutLe(out, pixels, 4);
    // 2834 pixels per metre is about 72 dpi, both ways.
    PutLe(out, 2834, 4);
    PutLe(out, 2834, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    for (int y = c.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < c.Width(); ++x) {
            Rgba p = c.At(x, y);
            out.insert(out.end(), {p.b, p.g, p.r, p.a});
        }
    }
    return out;
}

// Appends each block libpng writes to the vector set as the I/O pointer in RunPng.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

struct PngError {
    std::jmp_buf jump;
    std::string message;
};

// libpng's error callback must not return, so it records the message and jumps back to the setjmp
// in RunPngGuarded.
void PngFail(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngError*>(png_get_error_ptr(png));
    state->message = message;
    std::longjmp(state->jump, 1);
}

void PngWarn(png_structp, png_const_charp) {}

// Header, image and end must be written in this order; level 9 is zlib's strongest compression.
bool RunPng(png_structp png, png_infop info, const Canvas& c, std::vector<uint8_t>& out,
            std::vector<png_bytep>& rows) {
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(c.Width()),
                 static_cast<png_uint_32>(c.Height()), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    return true;
}

// The jump target in a function of its own that makes no object a jump could leave
// half-made; false when libpng failed.
bool RunPngGuarded(png_structp png, png_infop info, const Canvas& c, std::vector<uint8_t>& out,
                   std::vector<png_bytep>& rows, PngError& state) {
    // setjmp returns 0 on the first pass and 1 when PngFail jumps back.
    if (setjmp(state.jump) != 0) {
        return false;
    }
    RunPng(png, info, c, out, rows);
    return true;
}

std::vector<uint8_t> EncodePng(const Canvas& c, std::string& error) {
    PngError state;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, PngFail, PngWarn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> out;
    // Each row pointer aims into the canvas's own pixels at y × width, so the canvas must stay
    // unchanged until the write ends.
    std::vector<png_bytep> rows(static_cast<size_t>(c.Height()));
    static_assert(sizeof(Rgba) == 4);
    for (int y = 0; y < c.Height(); ++y) {
        // libpng only reads the rows it is given.
        rows[y] = reinterpret_cast<png_bytep>(const_cast<Rgba*>(&c.Pixels()[y * c.Width()]));
    }
    if (info == nullptr) {
        error = "libpng could not start";
    } else if (!RunPngGuarded(png, info, c, out, rows, state)) {
        error = "libpng: " + state.message;
        out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// The manager is the first member, so the err pointer libjpeg hands back can be cast to the whole
// JpegError.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's exit on error with a jump back into EncodeJpeg.
void JpegFail(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

std::vector<uint8_t> EncodeJpeg(const Canvas& c, std::string& error) {
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.manager);
    err.manager.error_exit = JpegFail;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> row(static_cast<size_t>(c.Width()) * 3);
    std::vector<uint8_t> out;
    // On a failure the compressor and any memory buffer it had grown are released and an empty
    // vector returned.
    if (setjmp(err.jump) != 0) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        error = "libjpeg could not encode the picture";
        return {};
    }
    jpeg_create_compress(&cinfo);
    // libjpeg allocates and grows buffer itself; size holds its length once compression finishes.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(c.Width());
    cinfo.image_height = static_cast<JDIMENSION>(c.Height());
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so that must be set first.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kJpegQuality, TRUE);
    cinfo.optimize_coding = TRUE;
    jpeg_start_compress(&cinfo, TRUE);
    // One RGB row at a time; next_scanline advances with each write.
    while (cinfo.next_scanline < cinfo.image_height) {
        int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < c.Width(); ++x) {
            Rgba p = c.At(x, y);
            row[x * 3] = p.r, row[x * 3 + 1] = p.g, row[x * 3 + 2] = p.b;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The bytes are copied out before the libjpeg buffer is freed.
    out.assign(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

// libtiff writes through these callbacks into a growing buffer, seeking as it likes.
struct TiffSink {
    std::vector<uint8_t> data;
    toff_t pos = 0;
};

tsize_t TiffRead(thandle_t, tdata_t, tsize_t) {
    return 0;
}

tsize_t TiffWrite(thandle_t h, tdata_t buf, tsize_t size) {
    auto* s = static_cast<TiffSink*>(h);
    // Writes past the end grow the buffer: pos 100 and size 50 on 120 bytes resize it to 150.
    if (s->pos + size > s->data.size()) {
        s->data.resize(s->pos + size);
    }
    std::memcpy(s->data.data() + s->pos, buf, static_cast<size_t>(size));
    s->pos += size;
    return size;
}

toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
    auto* s = static_cast<TiffSink*>(h);
    // Any whence but SEEK_CUR and SEEK_END counts from 0; a seek past the end only moves pos, and
    // the next write's resize fills the gap with zeros.
    toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->data.size() : 0;
    s->pos = base + off;
    return s->pos;
}

int TiffClose(thandle_t) {
    return 0;
}
toff_t TiffSize(thandle_t h) {
    return static_cast<TiffSink*>(h)->data.size();
}
int TiffMap(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

void TiffQuiet(const char*, const char*, va_list) {}

// An 8-bit RGB TIFF in LZW-compressed strips of 16 rows.
std::vector<uint8_t> EncodeTiff(const Canvas& c, std::string& error) {
    // These handlers are process-wide and stay set after the call.
    TIFFSetWarningHandler(TiffQuiet);
    TIFFSetErrorHandler(TiffQuiet);
    TiffSink sink;
    TIFF* tif = TIFFClientOpen("", "w", &sink, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                               TiffMap, TiffUnmap);
    if (tif == nullptr) {
        error = "libtiff could not start";
        return {};
    }
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(c.Width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(c.Height()));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<uint8_t> row(static_cast<size_t>(c.Width()) * 3);
    bool ok = true;
    // The loop stops at the first row libtiff rejects.
    for (int y = 0; y < c.Height() && ok; ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            Rgba p = c.At(x, y);
            row[x * 3] = p.r, row[x * 3 + 1] = p.g, row[x * 3 + 2] = p.b;
        }
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    // TIFFClose writes the remaining strip and the directory, so sink.data is complete only after
    // it.
    TIFFClose(tif);
    if (!ok) {
        error = "libtiff could not write a row";
        return {};
    }
    return sink.data;
}

} // namespace

const char* ExtensionOf(PictureFormat format) {
    switch (format) {
    case PictureFormat::Jpeg:
        return ".jpg";
    case PictureFormat::Png:
        return ".png";
    case PictureFormat::Tiff:
        return ".tif";
    case PictureFormat::Bmp:
        return ".bmp";
    }
    return "";
}

// The BMP path has no error case and never sets error; for the other formats an empty vector
// signals failure.
std::vector<uint8_t> EncodePicture(const Canvas& canvas, PictureFormat format, std::string& error) {
    switch (format) {
    case PictureFormat::Jpeg:
        return EncodeJpeg(canvas, error);
    case PictureFormat::Png:
        return EncodePng(canvas, error);
    case PictureFormat::Tiff:
        return EncodeTiff(canvas, error);
    case PictureFormat::Bmp:
        return EncodeBmp(canvas);
    }
    return {};
}

} // namespace velmor::mksample
