#include "dxdraw/DecodeJpeg.h"

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

namespace velmor::DxDraw {

namespace {

// The library's error manager with the way back to the decoder.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf back;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    std::longjmp(err->back, 1);
}

void OnJpegMessage(j_common_ptr, int) {} // warnings are not shown

struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegError err;
    const uint8_t* data;
    size_t size;
    DecodedDib* dib;
    std::vector<uint8_t>* line;
};

// Everything that may fail inside the library; no object with a destructor lives in
// this frame, so leaving it through longjmp is sound.
bool ReadJpeg(JpegJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    jpeg_mem_src(&cinfo, job.data, static_cast<unsigned long>(job.size));
    jpeg_read_header(&cinfo, TRUE);
    // Grey pictures widen to colour; other colour spaces fail in start_decompress.
    cinfo.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&cinfo);
    int64_t row = AllocateDib(*job.dib, cinfo.output_width, cinfo.output_height, 24, 0);
    if (row < 0 || cinfo.output_components != 3) {
        return false;
    }
    jpeg_start_decompress(&cinfo);
    job.line->resize(size_t(cinfo.output_width) * size_t(cinfo.output_components));
    uint8_t* rows = DibRows(*job.dib);
    const int64_t height = cinfo.output_height;
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW sample = job.line->data();
        int64_t y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, &sample, 1) != 1) {
            return false;
        }
        uint8_t* out = rows + (height - 1 - y) * row;
        const uint8_t* in = job.line->data();
        for (uint32_t x = 0; x < cinfo.output_width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

bool RunJpeg(JpegJob& job) {
    if (setjmp(job.err.back)) {
        return false;
    }
    return ReadJpeg(job);
}

} // namespace

DecodedDib DecodeJpeg(const uint8_t* data, size_t size) {
    DecodedDib dib;
    std::vector<uint8_t> line;
    if (!data || size == 0) {
        return dib;
    }
    JpegJob job{};
    job.data = data;
    job.size = size;
    job.dib = &dib;
    job.line = &line;
    job.cinfo.err = jpeg_std_error(&job.err.mgr);
    job.err.mgr.error_exit = OnJpegError;
    job.err.mgr.emit_message = OnJpegMessage;
    jpeg_create_decompress(&job.cinfo);
    // The library's own buffers (whole-picture coefficients of progressive files) are
    // bounded too: past this it fails instead of allocating.
    job.cinfo.mem->max_memory_to_use = long(DxImage::kMaxBytes);
    bool ok = RunJpeg(job);
    jpeg_destroy_decompress(&job.cinfo);
    if (!ok) {
        dib.clear();
    }
    return dib;
}

} // namespace velmor::DxDraw
