// The picture a save slot shows in the slot list: 140 × 105 pixels at 32 bits, scaled from
// a prepared "thumb/" picture of the background or from the screen as it was composed.
#pragma once

#include "archive/IArchive.h"
#include "dxdraw/DxSurface32.h"
#include "script/saves/SaveRecords.h"
#include "script/saves/SceneState.h"

#include <cstdint>
#include <vector>

namespace velmor {

constexpr int32_t kThumbnailWidth = 140;
constexpr int32_t kThumbnailHeight = 105;

// The name of the prepared thumbnail of a background picture, without its extension:
// "thumb/" and the first three bytes of the picture's name (the picture's group).
std::u16string ThumbnailBaseName(const SceneState::Field& background);

// The thumbnail of the scene: when the background is a picture and `pictures` holds
// "thumb/XXX.tif" or, failing that, "thumb/XXX.png" that decodes, that picture; otherwise
// `frame`. Scaled to the whole 140 × 105 surface. Null when there is no source at all.
ComPtr<DxDraw::DxSurface32> MakeThumbnail(IArchive* pictures, const SceneState& scene,
                                          DxDraw::DxSurface* frame);

// The thumbnail part of a slot's header: the 40-byte bitmap info header and the pixels.
struct SlotThumbnail {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(SaveHeader::kThumbnailBytes, 0);

    // Whether the info header's size field is set (a slot saved without a picture has 0).
    bool HasPicture() const;
    // The picture as a 32-bit surface, or null when there is none or the header describes
    // pixels that the record does not hold.
    ComPtr<DxDraw::DxSurface32> MakeSurface() const;
};

// Reads the thumbnail part of a header blob of `size` bytes; what the blob does not reach
// stays zero.
SlotThumbnail ReadSlotThumbnail(const uint8_t* data, size_t size);

} // namespace velmor
