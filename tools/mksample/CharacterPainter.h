// The characters of the sample game as stylised figures: a body per character (hair in a
// colour of its own) and face layers, one per expression, that cover the head exactly.
#pragma once

#include "AssetList.h"
#include "Canvas.h"

#include <string>

namespace velmor::mksample {

// A body ("chr-body") or face ("chr-face") picture of the asset's size; the character is
// the first letter of its name, the expression is read from its description.
void PaintCharacter(const Asset& asset, Canvas& out);

// A character's figure with the face of `expression` ("smile", "sad", ...) on the 400 x 600
// canvas, or only its face layer.
Canvas PaintFigure(char letter, const std::string& expression, bool faceOnly);
// A character seen from behind, on the same canvas.
Canvas PaintBackView(char letter);

// A round portrait of a character's head with a calm face, size x size pixels.
Canvas PaintPortrait(char letter, int size);

} // namespace velmor::mksample
