// The event pictures of the sample game (E...): the story's key moments with the
// characters, and their difference layers; and the text of the credit pictures.
#pragma once

#include "PictureSet.h"

#include <string>

namespace velmor::mksample {

// Draws the event picture or difference layer `name` into the 800 x 600 `out`, starting
// from the places already drawn in `done`; false when the name is not one of the events.
bool PaintEvent(const std::string& name, const PictureSet& done, Canvas& out);

// The credit lines quoted in a description (『title』 large, each 「line」 below it),
// centred on the picture.
void PaintCreditText(Canvas& c, const std::string& description);

} // namespace velmor::mksample
