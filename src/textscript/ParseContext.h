// What the generated parser works on while it compiles one script: the lexer, the
// words it has read, the group that receives the nodes and the first error met.
#pragma once

#include "misc/Error.h"
#include "textscript/ScriptLexer.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace velmor::TextScript {

class ScriptStateGroup;
class ScriptStateNode;

// Maps bison's own message texts to the ones the engine reports.
const char* ParserMessage(const char* message);

class ParseContext {
public:
    explicit ParseContext(ScriptStateGroup& group);

    // Runs the generated parser over the group's reader; returns bison's result.
    int Parse();

    // Reads a token. When the lexer raises an error, it is kept and a token that no
    // rule accepts comes instead.
    Token NextToken();
    // Keeps a word for the parser, which passes it around by number. The word goes
    // into the group's text pool at once, where its node's operand will point.
    int Keep(std::u16string_view text);
    // Numbers the message the lexer has just stored; message numbers are negative.
    int KeepText();
    // Converts every message at once and gives each its node: one conversion of the
    // whole lot costs far less than thousands of small ones.
    void ConvertTexts();

    void MakeNode(int nodeKind, int op, std::initializer_list<int> operands);
    // .RST and .RSX take a one-character operand; false (with the error kept) otherwise.
    bool MakeOneCharNode(int nodeKind, int operand);
    void MakePageBreak();

    void SetParserError(const char* message);

    const std::optional<ScriptError2>& LexerError() const { return m_lexerError; }
    const std::optional<std::u16string>& ParserError() const { return m_parserError; }

private:
    ScriptStateGroup& m_group;
    std::string m_messages; // the lexer's message store, made before the lexer
    ScriptLexer m_lexer;
    struct Word {
        uint32_t offset;
        uint32_t length;
    };
    std::vector<Word> m_words;
    int32_t m_messageCount = 0;
    std::vector<ScriptStateNode*> m_textNodes; // in message order; the text is always a
                                               // statement's last operand
    std::optional<ScriptError2> m_lexerError;
    std::optional<std::u16string> m_parserError;
    int32_t m_pages = 0;
};

} // namespace velmor::TextScript
