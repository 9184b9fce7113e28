// The characters of the sample game as stylised figures: a body per character (hair in a
// colour of its own) and face layers, one per expression, that cover the head exactly.
#pragma once

#include "AssetList.h"
#include "Canvas.h"

namespace velmor::mksample {

// A body ("chr-body") or face ("chr-face") picture of the asset's size; the character is
// the first letter of its name, the expression is read from its description.
void PaintCharacter(const Asset& asset, Canvas& out);

// A round portrait of a character's head with a calm face, size x size pixels.
Canvas PaintPortrait(char letter, int size);

} // namespace velmor::mksample
