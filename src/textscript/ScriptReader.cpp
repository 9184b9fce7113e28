#include "textscript/ScriptReader.h"

namespace velmor::TextScript {

void ScriptReader::Reset(std::string_view text) {
    if (!text.empty() && text[0] == '\0') {
        text = text.size() > kHeaderBytes ? text.substr(kHeaderBytes) : std::string_view();
    }
    size_t zero = text.find('\0');
    text_ = zero == std::string_view::npos ? text : text.substr(0, zero);
    pos_ = 0;
    line_ = 1;
    depth_ = 0;
}

int ScriptReader::Pop() {
    int c = stack_[--depth_];
    if (c == '\n') {
        ++line_;
    }
    return c;
}

// The slow path of Get for the control characters up to CR.
int ScriptReader::LineBreak(int c) {
    if (c == '\r') {
        if (pos_ < text_.size() && text_[pos_] == '\n') {
            ++pos_;
        }
        c = '\n';
    }
    if (c == '\n') {
        ++line_;
    }
    return c;
}

void ScriptReader::Unget(int c) {
    // The end stays the end by itself, and the lexer never pushes back more than two
    // characters; a full stack drops the character rather than overrun.
    if (c == kEnd || depth_ >= kPushBackDepth) {
        return;
    }
    if (c == '\n') {
        --line_;
    }
    stack_[depth_++] = static_cast<uint8_t>(c);
}

} // namespace velmor::TextScript
