// How errors travel: ExceptionHandleT carries fatal errors and the quit marker,
// TextScript::ScriptError2 an error of the script language tied to a source line,
// and ScriptException the orderly abort of a running script.
#pragma once

#include "lib/Format.h"

#include <cstdint>
#include <string>

namespace velmor {

class ExceptionHandleT {
public:
    static constexpr size_t kSourceChars = 255; // without the terminator
    static constexpr size_t kMessageChars = 255;
    static constexpr int32_t kError = 0;
    static constexpr int32_t kQuit = 1; // the quit marker: leave quietly

    ExceptionHandleT() = default;
    // Built in two steps, as raisers do: where, then what.
    void SetSource(std::u16string_view source, int32_t line);
    void SetMessage(int32_t type, const void* pointer, std::u16string_view message);

    const std::u16string& Source() const { return m_source; }
    int32_t Line() const { return m_line; }
    const void* Pointer() const { return m_pointer; }
    const std::u16string& Message() const { return m_message; }
    int32_t Type() const { return m_type; }
    bool IsQuit() const { return m_type == kQuit; }

private:
    std::u16string m_source;
    int32_t m_line = 0;
    const void* m_pointer = nullptr;
    std::u16string m_message;
    int32_t m_type = kError;
};

namespace TextScript {
class ScriptError2 {
public:
    static constexpr size_t kMessageChars = 1023;
    ScriptError2(int32_t line, std::u16string_view message);
    int32_t Line() const { return m_line; }
    void SetLine(int32_t line) { m_line = line; }
    const std::u16string& Message() const { return m_message; }

private:
    int32_t m_line;
    std::u16string m_message;
};
} // namespace TextScript

// What unwinds a running script, and so how its run ends: a request of the player's from
// the window's menu or from one of the game's screens, or the text output cut short. A
// request travels unchanged from the command that makes it, through the ScriptException that
// unwinds the run, to the run's result. The numbers are those the engine's messages give.
enum class ScriptAbort : int32_t {
    None = -1,      // no request; a run that ends with it ended by itself
    Title = 0,      // return to the title
    Load = 1,       // load the save the player chose
    StepBack = 2,   // step back
    TextOutput = 3, // cut the text output short (never a run's result)
};

// The orderly abort of a running script.
class ScriptException {
public:
    explicit ScriptException(ScriptAbort reason) : m_reason(reason) {}
    ScriptAbort Reason() const { return m_reason; }

private:
    ScriptAbort m_reason;
};

[[noreturn]] void RaiseErrorArgs(std::u16string_view source, int32_t line, int32_t type,
                                 const void* pointer, std::u16string_view format,
                                 const std::vector<FormatArg>& args);
[[noreturn]] void RaiseScriptErrorArgs(int32_t line, std::u16string_view format,
                                       const std::vector<FormatArg>& args);

// Builds and raises an ExceptionHandleT.
template <typename... Args>
[[noreturn]] void RaiseError(std::u16string_view source, int32_t line, int32_t type,
                             const void* pointer, std::u16string_view format, const Args&... args) {
    RaiseErrorArgs(source, line, type, pointer, format, {FormatArg(args)...});
}

// Builds and raises a TextScript::ScriptError2.
template <typename... Args>
[[noreturn]] void RaiseScriptError(int32_t line, std::u16string_view format, const Args&... args) {
    RaiseScriptErrorArgs(line, format, {FormatArg(args)...});
}

} // namespace velmor
