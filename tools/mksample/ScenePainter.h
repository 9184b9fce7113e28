// The places, event pictures, their difference layers and the credit pictures of the
// sample game, drawn as stylised scenes from the asset list's names.
#pragma once

#include "AssetList.h"
#include "PictureSet.h"

namespace velmor::mksample {

// Draws the asset into `out` (already of the asset's size). A picture the painter has no
// scene for gets a calm generic one built from its kind.
void PaintScene(const Asset& asset, const PictureSet& done, Canvas& out);

} // namespace velmor::mksample
