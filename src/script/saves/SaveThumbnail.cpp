#include "script/saves/SaveThumbnail.h"

#include "lib/Text.h"

#include <algorithm>
#include <cstring>

namespace velmor {

using DxDraw::DxSurface32;

namespace {

// The picture `name` of the archive as a surface, or null when it is missing or does not
// decode: a damaged thumbnail only costs the slot its prepared picture.
ComPtr<DxSurface32> LoadOptional(IArchive* archive, const std::u16string& name) {
    if (!archive->Exists(name)) {
        return nullptr;
    }
    ComPtr<DxSurface32> picture = DxDraw::CreateSurface(32);
    if (!picture || !picture->Load(archive, name)) {
        return nullptr;
    }
    return picture;
}

} // namespace

std::u16string ThumbnailBaseName(const SceneState::Field& background) {
    return u"thumb/" + Cp932ToUtf16Lenient(std::string_view(background.name).substr(0, 3));
}

ComPtr<DxSurface32> MakeThumbnail(IArchive* pictures, const SceneState& scene,
                                  DxDraw::DxSurface* frame) {
    ComPtr<DxSurface32> picture;
    if (pictures && scene.background.kind == SceneState::kPicture) {
        std::u16string base = ThumbnailBaseName(scene.background);
        picture = LoadOptional(pictures, base + u".tif");
        if (!picture) {
            picture = LoadOptional(pictures, base + u".png");
        }
    }
    DxDraw::DxSurface* source = picture ? picture.Get() : frame;
    if (!source || source->GetWidth() < 1 || source->GetHeight() == 0) {
        return nullptr;
    }
    ComPtr<DxSurface32> thumbnail = DxDraw::CreateSurface(32);
    if (!thumbnail || !thumbnail->Create(kThumbnailWidth, kThumbnailHeight)) {
        return nullptr;
    }
    int32_t height = source->GetHeight();
    RECT from{0, 0, source->GetWidth(), height < 0 ? -height : height};
    thumbnail->StretchBlt(RECT{0, 0, kThumbnailWidth, kThumbnailHeight}, source, from);
    return thumbnail;
}

bool SlotThumbnail::HasPicture() const {
    return ReadLe32At(bytes.data()) != 0;
}

ComPtr<DxSurface32> SlotThumbnail::MakeSurface() const {
    if (!HasPicture()) {
        return nullptr;
    }
    // Only what a save writes is taken: an uncompressed 32-bit picture whose rows fit in
    // the record. The bitmap loader trusts other depths to bring all their data.
    DxDraw::BITMAPINFOHEADER info = DxDraw::BITMAPINFOHEADER::Read(bytes.data());
    int64_t rows = info.biHeight < 0 ? -int64_t(info.biHeight) : int64_t(info.biHeight);
    if (info.biSize != DxDraw::BITMAPINFOHEADER::kSize || info.biBitCount != 32 ||
        info.biCompression != 0 || info.biWidth < 1 || rows < 1 ||
        int64_t(info.biWidth) * rows * 4 > int64_t(SaveHeader::kThumbnailPixelBytes)) {
        return nullptr;
    }
    ComPtr<DxSurface32> surface = DxDraw::CreateSurface(32);
    if (!surface || !surface->LoadFromDibData(bytes.data(), bytes.size())) {
        return nullptr;
    }
    return surface;
}

SlotThumbnail ReadSlotThumbnail(const uint8_t* data, size_t size) {
    SlotThumbnail thumbnail;
    if (data && size > SaveHeader::kThumbnailOffset) {
        std::memcpy(thumbnail.bytes.data(), data + SaveHeader::kThumbnailOffset,
                    std::min(size - SaveHeader::kThumbnailOffset, SaveHeader::kThumbnailBytes));
    }
    return thumbnail;
}

} // namespace velmor
