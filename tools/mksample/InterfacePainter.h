// The pictures the engine's own screens name: the system atlas "SYSTEM", the title atlas
// with its menu cells, the manual's buttons and pages, the route selection's background,
// banner and buttons, and the brand logo.
#pragma once

#include "PictureSet.h"
#include "SceneKit.h"

namespace velmor::mksample {

// Where the title screen puts its menu ("menu" of the title element in config.xml).
struct MenuPlace {
    int x = 520;
    int y = 250;
};

void PaintInterface(PictureSet& pictures, MenuPlace menu);

// The night sky with stars and the school's silhouette that the title, the album pages
// and the route selection share; hue shifts the sky (0 blue, 1 violet).
// The school stands with its left edge at schoolX.
void PaintNightBackdrop(Canvas& c, float hue, uint32_t seed, float schoolX = 420);

// A translucent rounded plate with a fine light border, the look of every panel.
void PaintPlate(Canvas& c, float x0, float y0, float x1, float y1, float radius, Rgba fill,
                Rgba border);

} // namespace velmor::mksample
