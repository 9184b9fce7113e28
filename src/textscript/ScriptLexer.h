// The hand-written lexer of the scenario language. Tokens are lines of text, words,
// keywords, operators and line ends; the grammar puts them together into statements.
#pragma once

#include "textscript/ScriptReader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace velmor::TextScript {

// How many operands a keyword takes, which is all the grammar needs to know of it.
enum class KeywordShape {
    OneWord,     // .CHR w and most others
    OneChar,     // .RST c, .RSX c: a one-character word
    Picture,     // .GRP w [w]
    End,         // .END [w], .END1 [w], .END2 [w]
    None,        // .DOF and the like
    Text,        // .RMS t, .CLM t
    Select,      // .SEL w t
    SetVariable, // .PST v op n
    Compare,     // .PJP a op b w
};

struct Token {
    enum class Type { End, Eol, Comment, Text, Word, At, Keyword, Operator, Junk };
    Type type = Type::End;
    std::u16string_view text; // words, until the next token; a message's bytes go to
                              // the lexer's message store
    uint8_t kind = 0;         // keywords: the node kind
    KeywordShape shape = KeywordShape::None;
    char op = 0; // operators and junk: the character
};

class ScriptLexer {
public:
    // Messages are collected, as Shift-JIS bytes each followed by a 0 byte, in
    // `messages`, to be converted all at once when the parse is done.
    ScriptLexer(ScriptReader& reader, std::string& messages)
        : m_reader(reader), m_messages(messages) {}

    // Reads the next token. A keyword that does not exist raises ScriptError2.
    Token Next();

private:
    Token ReadLeadByte(int c);
    Token ReadMessage(int c);
    bool ReadSlash(Token& token);
    Token ReadDot();
    Token ReadKeyword(int c);
    std::u16string_view ReadWordChars(int c, bool digitsOnly);
    void SkipLine();

    ScriptReader& m_reader;
    std::string& m_messages;
    bool m_pendingEol = false; // a message always ends with its own end of line
    // The last word read, in a buffer that only grows: words are read by the ten
    // thousand, and a string would clear its room before each one.
    std::unique_ptr<char16_t[]> m_word;
    size_t m_wordRoom = 0;
};

// The characters of words, labels and keywords: 0-9, "@", A-Z, "_", a-z.
bool IsWordChar(int c);

} // namespace velmor::TextScript
