// Draws every picture of the sample game: the engine's fixed interface pictures and each
// picture line of the asset list, by its kind.
#pragma once

#include "AssetList.h"
#include "PictureSet.h"
#include "SampleConfig.h"

#include <string>
#include <vector>

namespace velmor::mksample {

// Fills `pictures` with the interface pictures and every picture of `assets`. Atlases of
// thumbnails are drawn last, from the event pictures they show. Fails for a picture line
// of an unknown kind or without a size.
bool PaintAllPictures(const std::vector<Asset>& assets, const SampleConfig& config,
                      PictureSet& pictures, std::string& error);

} // namespace velmor::mksample
