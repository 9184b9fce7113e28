/*
 * Fills in and throws the engine's error objects. Each setter or constructor keeps text only up to
 * its class's limit, and the raise functions format first, so an over-long formatted message is
 * cut, not refused.
 */
#include "misc/Error.h"

namespace velmor {

namespace {
// substr clamps to the text's length: text under the limit is kept whole, and a 300-unit message
// with a limit of 255 keeps its first 255.
std::u16string Cut(std::u16string_view text, size_t limit) {
    return std::u16string(text.substr(0, limit));
}
} // namespace

void ExceptionHandleT::SetSource(std::u16string_view source, int32_t line) {
    m_source = Cut(source, kSourceChars);
    m_line = line;
}

void ExceptionHandleT::SetMessage(int32_t type, const void* pointer, std::u16string_view message) {
    m_type = type;
    m_pointer = pointer;
    m_message = Cut(message, kMessageChars);
}

TextScript::ScriptError2::ScriptError2(int32_t line, std::u16string_view message)
    : m_line(line), m_message(Cut(message, kMessageChars)) {}

void RaiseErrorArgs(std::u16string_view source, int32_t line, int32_t type, const void* pointer,
                    std::u16string_view format, const std::vector<FormatArg>& args) {
    ExceptionHandleT e;
    e.SetSource(source, line);
    e.SetMessage(type, pointer, FormatArgs(format, args));
    throw e;
}

void RaiseScriptErrorArgs(int32_t line, std::u16string_view format,
                          const std::vector<FormatArg>& args) {
    throw TextScript::ScriptError2(line, FormatArgs(format, args));
}

} // namespace velmor
