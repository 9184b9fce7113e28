// The game's events as the headless runs record them: one trace line each ("grp B010000",
// "text \"...\"", "page 3"), written only while the program has a platform.
#pragma once

#include <string>
#include <string_view>

namespace velmor {

void TraceEvent(std::string_view event, std::string_view details = {});
// `text` in UTF-8 between double quotes, as text details are traced.
std::string Quoted(std::u16string_view text);

} // namespace velmor
