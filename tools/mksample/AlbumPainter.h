// The CG album and scene replay pages with their button strips, the thumbnail atlases
// made from the event pictures, and the backlog's face atlas.
#pragma once

#include "AssetList.h"
#include "PictureSet.h"
#include "SampleConfig.h"

#include <string>

namespace velmor::mksample {

void PaintAlbum(const Asset& asset, const SampleConfig& config, const PictureSet& done,
                Canvas& out);

// A background or event picture composed as the engine composes a 7- or 9-character
// picture name: the group's base picture, then each difference layer the name selects.
Canvas ComposeGroup(const std::string& name, const PictureSet& done);

} // namespace velmor::mksample
