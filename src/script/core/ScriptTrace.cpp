#include "script/core/ScriptTrace.h"

#include "lib/Text.h"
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

} // namespace velmor
