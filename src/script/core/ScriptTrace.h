// The game's events as the headless runs record them: one trace line each ("grp B010000",
// "text \"...\"", "page 3"), written only while the program has a platform.
#pragma once

#include <string>
#include <string_view>

namespace velmor {

struct SETTINGS;

void TraceEvent(std::string_view event, std::string_view details = {});
// `text` in UTF-8 between double quotes, as text details are traced.
std::string Quoted(std::u16string_view text);
// "setting KEY VALUE" for each key of the settings file that a dialog's OK changes, as the
// settings are taken over.
void TraceSettingChanges(const SETTINGS& before, const SETTINGS& after);

} // namespace velmor
