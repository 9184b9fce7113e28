/*
 * Tries up to four members in turn, checking each with Exists before loading it. JPEG and TIFF
 * members are decoded to a DIB and loaded into a fresh 32-bit surface. PNG goes through the
 * surface's own archive loader. A BMP has its file header skipped and the rest passed to the DIB
 * loader. A member that exists but fails to load raises an error there. No member at all raises
 * one unless optional is set.
 */
#include "dxdraw/PictureLoader.h"

#include "archive/ArchiveLoad.h"
#include "dxdraw/DecodeJpeg.h"
#include "dxdraw/DecodeTiff.h"
#include "lib/Format.h"
#include "misc/Error.h"

#include <string>

namespace velmor::DxDraw {

namespace {

// The source under which the script-level picture errors are reported.
constexpr std::u16string_view kGuiSource = u"script/scr_gui";
// The lines of the picture errors, in the engine's own numbering.
constexpr int32_t kLineArchivePicture = 431; // dxdraw/dxdraw
constexpr int32_t kLineJpegDecode = 517;
constexpr int32_t kLineTiffDecode = 530;
constexpr int32_t kLinePictureMissing = 573;

// Sets size to the member's byte count, or to 0 when the read fails, so callers can test the
// buffer alone.
LoadedBuffer ReadMember(IArchive* archive, std::u16string_view path, size_t& size) {
    uint64_t got = 0;
    LoadedBuffer data(static_cast<uint8_t*>(LoadArchiveFile(archive, path, nullptr, &got)));
    size = data ? size_t(got) : 0;
    return data;
}

// A decoded bitmap as a new surface, or null when it does not convert.
ComPtr<DxSurface32> SurfaceFromDib(const DecodedDib& dib) {
    // An empty result from a decoder gives null, which the caller turns into its decode error.
    if (dib.empty()) {
        return nullptr;
    }
    ComPtr<DxSurface32> surface = CreateSurface(32);
    if (!surface || !surface->LoadFromDibData(dib.data(), dib.size())) {
        return nullptr;
    }
    return surface;
}

ComPtr<DxSurface32> LoadDecoded(IArchive* archive, std::u16string_view path,
                                DecodedDib (*decode)(const uint8_t*, size_t)) {
    size_t size = 0;
    LoadedBuffer data = ReadMember(archive, path, size);
    // A member that cannot be read gives null without the decoder being called.
    return data ? SurfaceFromDib(decode(data.get(), size)) : nullptr;
}

// A BMP member: the info header follows the 14-byte file header and the pixels follow
// the palette (the file header's data offset is not used).
ComPtr<DxSurface32> LoadBmp(IArchive* archive, std::u16string_view path) {
    size_t size = 0;
    LoadedBuffer data = ReadMember(archive, path, size);
    // This check keeps size minus the header from wrapping below zero before the pointer is
    // advanced past it.
    if (!data || size < BITMAPFILEHEADER::kSize) {
        return nullptr;
    }
    ComPtr<DxSurface32> surface = CreateSurface(32);
    if (!surface || !surface->LoadFromDibData(data.get() + BITMAPFILEHEADER::kSize,
                                              size - BITMAPFILEHEADER::kSize)) {
        return nullptr;
    }
    return surface;
}

} // namespace

ComPtr<DxSurface32> LoadSurfaceArchive_Dx(IArchive* archive, std::u16string_view name) {
    ComPtr<DxSurface32> surface = CreateSurface(32);
    // A null archive and a failed load raise the same error, which names the member.
    if (!surface || !archive || !surface->Load(archive, name)) {
        RaiseError(u"dxdraw/dxdraw", kLineArchivePicture, ExceptionHandleT::kError, nullptr,
                   u"LoadSurfaceArchive_Dx: file not found '%s'.\n", std::u16string(name));
    }
    return surface;
}

ComPtr<DxSurface32> LoadPicture(IArchive* archive, std::u16string_view name, int optional) {
    // The name is copied once so that each candidate path is formatted from the same base.
    const std::u16string base(name);
    if (archive) {
        // JPEG is tried first, so when a name has both a .jpg and a .png member, the .jpg is
        // loaded.
        std::u16string path = Format(u"%s.jpg", base);
        if (archive->Exists(path)) {
            if (ComPtr<DxSurface32> s = LoadDecoded(archive, path, DecodeJpeg)) {
                return s;
            }
            RaiseError(kGuiSource, kLineJpegDecode, ExceptionHandleT::kError, nullptr,
                       u"Script Error: JPEG decode error '%s'.", base);
        }
        path = Format(u"%s.tif", base);
        if (archive->Exists(path)) {
            if (ComPtr<DxSurface32> s = LoadDecoded(archive, path, DecodeTiff)) {
                return s;
            }
            RaiseError(kGuiSource, kLineTiffDecode, ExceptionHandleT::kError, nullptr,
                       u"Script Error: file not found '%s'.", path);
        }
        path = Format(u"%s.png", base);
        if (archive->Exists(path)) {
            // The PNG result is returned as it is, because LoadSurfaceArchive_Dx raises its own
            // error on failure.
            return LoadSurfaceArchive_Dx(archive, path);
        }
        path = Format(u"%s.bmp", base);
        if (archive->Exists(path)) {
            if (ComPtr<DxSurface32> s = LoadBmp(archive, path)) {
                return s;
            }
            // A BMP shorter than its header says is refused rather than read past.
            RaiseError(kGuiSource, kLinePictureMissing, ExceptionHandleT::kError, nullptr,
                       u"Script Error: file not found '%s'.", path);
        }
    }
    // Reached when the archive is null or none of the four members exists. optional then gives
    // null instead of an error.
    if (optional) {
        return nullptr;
    }
    RaiseError(kGuiSource, kLinePictureMissing, ExceptionHandleT::kError, nullptr,
               u"Script Error: file not found '%s'.", base);
}

} // namespace velmor::DxDraw
