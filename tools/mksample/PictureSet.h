// The pictures of the sample game as drawn, by the name the engine asks for (no
// extension), each with the format it is stored in.
#pragma once

#include "Canvas.h"
#include "PictureEncoder.h"

#include <map>
#include <string>

namespace velmor::mksample {

struct Picture {
    Canvas canvas;
    PictureFormat format = PictureFormat::Png;
    std::string archive = "script"; // "system" or "script"
};

using PictureSet = std::map<std::string, Picture>;

} // namespace velmor::mksample
