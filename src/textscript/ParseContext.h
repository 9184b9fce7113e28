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

// Maps bison's own message texts to the ones the engine reports.
const char* ParserMessage(const char* message);

class ParseContext {
public:
    explicit ParseContext(ScriptStateGroup& group);

    // Runs the generated parser over the group's reader; returns bison's result.
    int Parse();

    // Reads a token; false when the lexer raised an error, which is then kept.
    bool NextToken(Token& token);
    // Keeps a word or text for the parser, which passes it around by number.
    int Keep(std::u16string text);

    void MakeNode(int nodeKind, int op, std::initializer_list<int> operands);
    // .RST and .RSX take a one-character operand; false (with the error kept) otherwise.
    bool MakeOneCharNode(int nodeKind, int operand);
    void MakePageBreak();

    void SetParserError(const char* message);

    const std::optional<ScriptError2>& LexerError() const { return lexerError_; }
    const std::optional<std::u16string>& ParserError() const { return parserError_; }

private:
    ScriptStateGroup& group_;
    ScriptLexer lexer_;
    std::vector<std::u16string> words_;
    std::optional<ScriptError2> lexerError_;
    std::optional<std::u16string> parserError_;
    int32_t pages_ = 0;
};

} // namespace velmor::TextScript
