// The full-screen pictures of the engine's own screens besides the title atlas: the
// manual's four pages and its button atlas, the route selection's background, turn banner
// and route buttons, and the brand logo.
#pragma once

#include "PictureSet.h"

namespace velmor::mksample {

void PaintManual(PictureSet& pictures);
void PaintRouteSelection(PictureSet& pictures);
void PaintBrand(PictureSet& pictures);

} // namespace velmor::mksample
