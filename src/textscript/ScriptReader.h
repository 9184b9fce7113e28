// The byte reader that the compiler and the "iv.txt" reader share: one character at a
// time with a small push-back stack, counting lines as it goes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velmor::TextScript {

class ScriptReader {
public:
    static constexpr int kEnd = 0;
    static constexpr size_t kPushBackDepth = 4;
    // Texts that begin with a 0 byte carry a 128-byte header before the script.
    static constexpr size_t kHeaderBytes = 128;

    // Starts reading `text` at line 1. The text ends at its first 0 byte.
    void Reset(std::string_view text);

    // The next character (0 to 255), kEnd at the end of the text. CR LF and a lone CR
    // both read as one '\n', and every line break read adds one to the line counter.
    int Get() {
        if (m_depth > 0) {
            return Pop();
        }
        if (m_pos < m_text.size()) {
            int c = static_cast<unsigned char>(m_text[m_pos++]);
            if (c > '\r') {
                return c;
            }
            return LineBreak(c);
        }
        return kEnd;
    }
    // The bytes up to the next line break or the end, taken in one step; nothing while
    // characters wait on the push-back stack.
    std::string_view TakeLineBytes() {
        if (m_depth > 0) {
            return {};
        }
        size_t from = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != '\n' && m_text[m_pos] != '\r') {
            ++m_pos;
        }
        return m_text.substr(from, m_pos - from);
    }
    // The bytes from here on that `accept` takes, in one step; nothing while characters
    // wait on the push-back stack. `accept` must not take line breaks.
    template <typename Accept> std::string_view TakeWhile(Accept accept) {
        if (m_depth > 0) {
            return {};
        }
        size_t from = m_pos;
        while (m_pos < m_text.size() && accept(static_cast<unsigned char>(m_text[m_pos]))) {
            ++m_pos;
        }
        return m_text.substr(from, m_pos - from);
    }
    // True while characters wait on the push-back stack.
    bool HasPushedBack() const { return m_depth > 0; }
    // Pushes a character back; pushing back a line break takes the line back too.
    void Unget(int c);

    int32_t Line() const { return m_line; }
    // The bytes of the text (up to its first 0 byte).
    size_t Size() const { return m_text.size(); }

private:
    int Pop();
    int LineBreak(int c);

    std::string_view m_text;
    size_t m_pos = 0;
    int32_t m_line = 1;
    std::array<uint8_t, kPushBackDepth> m_stack{};
    size_t m_depth = 0;
};

} // namespace velmor::TextScript
