// The face names the game asks for, turned into families that Linux systems install.
// Windows' Japanese faces ("ＭＳ 明朝", "ＭＳ ゴシック" and their proportional and
// English-named forms) become the IPA faces and their usual stand-ins; any other
// name is asked for as it is, and the matcher settles on a Japanese face if the
// name is not installed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velmor {

// Family names (UTF-8) in order of preference; empty for an empty name, which asks
// for the default Japanese face.
std::vector<std::string> FaceSubstitution(std::u16string_view face);

} // namespace velmor
