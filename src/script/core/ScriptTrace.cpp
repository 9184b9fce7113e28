/*
 * Sends trace lines to the platform only when one exists, so with no platform every trace call
 * does nothing; a settings change becomes one "setting KEY VALUE" line per changed entry,
 * converted from UTF-16 to UTF-8.
 */
#include "script/core/ScriptTrace.h"

#include "lib/Text.h"
#include "misc/Settings.h"
#include "platform/Platform.h"

namespace velmor {

void TraceEvent(std::string_view event, std::string_view details) {
    if (HasPlatform()) {
        GetPlatform().Trace(event, details);
    }
}

std::string Quoted(std::u16string_view text) {
    return "\"" + Utf16ToUtf8(text) + "\"";
}

void TraceSettingChanges(const SETTINGS& before, const SETTINGS& after) {
    for (const SettingValue& v : ChangedSettings(before, after)) {
        TraceEvent("setting", Utf16ToUtf8(v.key) + " " + Utf16ToUtf8(v.value));
    }
}

} // namespace velmor
