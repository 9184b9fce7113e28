/*
 * Sends developer diagnostics to the platform when one exists, else to standard error; debug lines
 * go to both. An assertion answered Abort, or failed with no platform to ask, ends in a thrown
 * ExceptionHandleT, while Retry and Ignore return 0 or 1 to the VELMOR_ASSERT caller.
 */
#include "misc/Debug.h"

#include "misc/Error.h"
#include "platform/Host.h"
#include "platform/Platform.h"

#include <cstdio>
#include <string>

namespace velmor {

namespace {
// The line an assertion that the user aborts is raised from, in the engine's own numbering.
constexpr int32_t kLineAssertAbort = 55;
} // namespace

void DebugPrintArgs(std::u16string_view format, const std::vector<FormatArg>& args) {
    std::u16string line = FormatArgs(format, args);
    // Cut in UTF-16 units before conversion, so a 200-unit line keeps its first 127.
    if (line.size() > kDebugLineChars) {
        line.resize(kDebugLineChars);
    }
    std::string text = Utf16ToUtf8(line);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    if (HasPlatform()) {
        // Only the trace copy loses its trailing newlines; standard error already got them.
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        GetPlatform().Trace("debug", text);
    }
}

int Assert(const char* expression, const char* file, int line, const char* extra) {
    std::u16string text =
        extra ? Format(u"Assert(%hs);\nFile %hs, line %d.  %hs", expression, file, line, extra)
              : Format(u"Assert(%hs);\nFile %hs, line %d.", expression, file, line);
    // Abort is the starting answer, so without a platform every failed assertion raises.
    int answer = IDABORT;
    if (HasPlatform()) {
        answer = GetPlatform().MessageBox(text, u"VELMOR", mb::kAbortRetryIgnore | mb::kIconError);
    } else {
        std::fprintf(stderr, "%s\n", Utf16ToUtf8(text).c_str());
    }
    if (answer == IDABORT) {
        // RaiseError does not return, so only Retry and Ignore reach the lines below.
        RaiseError(u"misc", kLineAssertAbort, ExceptionHandleT::kError, nullptr, u"%s", text);
    }
    if (answer == IDRETRY) {
        if (DebuggerAttached()) {
            BreakIntoDebugger();
        }
        return 0;
    }
    return 1;
}

void ShowMessageArgs(std::u16string_view caption, std::u16string_view format,
                     const std::vector<FormatArg>& args) {
    std::u16string text = FormatArgs(format, args);
    if (text.size() > 1023) {
        text.resize(1023);
    }
    if (HasPlatform()) {
        GetPlatform().MessageBox(text, caption, mb::kOk);
    } else {
        std::fprintf(stderr, "%s: %s\n", Utf16ToUtf8(caption).c_str(), Utf16ToUtf8(text).c_str());
    }
}

} // namespace velmor
