// The program's icon, from the brand's emblem: the gold four-pointed star in its ring over
// a night-blue tile.
#pragma once

#include "Canvas.h"

#include <string>

namespace velmor::mksample {

// The icon as a `size` × `size` picture with a transparent surround.
Canvas PaintIcon(int size);
// The same icon as an SVG document, for the scalable size.
std::string IconSvg();
// Writes "icon-48.png", "icon-128.png", "icon-256.png" and "icon.svg" into `dir`. False with
// `error` set when one cannot be written.
bool WriteIcons(const std::string& dir, std::string& error);

} // namespace velmor::mksample
