#include "textscript/ScriptReader.h"

namespace velmor::TextScript {

void ScriptReader::Reset(std::string_view text) {
    if (!text.empty() && text[0] == '\0') {
        text = text.size() > kHeaderBytes ? text.substr(kHeaderBytes) : std::string_view();
    }
    size_t zero = text.find('\0');
    m_text = zero == std::string_view::npos ? text : text.substr(0, zero);
    m_pos = 0;
    m_line = 1;
    m_depth = 0;
}

int ScriptReader::Pop() {
    int c = m_stack[--m_depth];
    if (c == '\n') {
        ++m_line;
    }
    return c;
}

// The slow path of Get for the control characters up to CR.
int ScriptReader::LineBreak(int c) {
    if (c == '\r') {
        if (m_pos < m_text.size() && m_text[m_pos] == '\n') {
            ++m_pos;
        }
        c = '\n';
    }
    if (c == '\n') {
        ++m_line;
    }
    return c;
}

void ScriptReader::Unget(int c) {
    // The end stays the end by itself, and the lexer never pushes back more than two
    // characters; a full stack drops the character rather than overrun.
    if (c == kEnd || m_depth >= kPushBackDepth) {
        return;
    }
    if (c == '\n') {
        --m_line;
    }
    m_stack[m_depth++] = static_cast<uint8_t>(c);
}

} // namespace velmor::TextScript
