// Developer diagnostics: single lines on standard error (and in the trace), the
// game's assertion box, and the OK message box.
#pragma once

#include "lib/Format.h"

#include <cstdint>

namespace velmor {

constexpr size_t kDebugLineChars = 127;

void DebugPrintArgs(std::u16string_view format, const std::vector<FormatArg>& args);

// Formats one debug line of at most 127 characters and writes it to standard error.
template <typename... Args> void DebugPrint(std::u16string_view format, const Args&... args) {
    DebugPrintArgs(format, {FormatArg(args)...});
}

// The assertion box (Abort / Retry / Ignore). Abort raises an ExceptionHandleT,
// Retry returns 0 (after a debugger break when one is attached), Ignore returns 1.
int Assert(const char* expression, const char* file, int line, const char* extra = nullptr);

void ShowMessageArgs(std::u16string_view caption, std::u16string_view format,
                     const std::vector<FormatArg>& args);

// An OK box with a formatted text of at most 1023 characters.
template <typename... Args>
void ShowMessage(std::u16string_view caption, std::u16string_view format, const Args&... args) {
    ShowMessageArgs(caption, format, {FormatArg(args)...});
}

} // namespace velmor

// The game's assertion: reports through the box and lets the caller go on.
#define VELMOR_ASSERT(expr) ((expr) ? 1 : ::velmor::Assert(#expr, __FILE__, __LINE__))
