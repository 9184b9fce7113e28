/*
 * Compile runs the generated parser over the script text, reports the first error, then converts
 * the messages and ends the list with an end node. FindLabel walks the finished node list to find
 * a label's page break.
 */
#include "textscript/ScriptCompiler.h"

#include "misc/Debug.h"
#include "misc/Error.h"
#include "textscript/ParseContext.h"
#include "textscript/ScriptStateGroup.h"

namespace velmor::TextScript {

namespace {

[[noreturn]] void RaiseCompileError(std::u16string_view name, const ScriptError2& e) {
    DebugPrint(u"%s(%d): Compile Error: %s\n", name, e.Line(), e.Message());
    RaiseError(name, e.Line(), ExceptionHandleT::kError, nullptr, u"%s", e.Message());
}

} // namespace

int Compile(ScriptStateGroup& group, std::string_view text, std::u16string_view scriptName) {
    group.SetScriptName(scriptName);
    group.Reader().Reset(text);
    ParseContext context(group);
    int result = context.Parse();
    // A lexer error turns the following tokens into junk, which also fails the parse, so the
    // lexer's own message and line are reported first.
    if (context.LexerError()) {
        RaiseCompileError(scriptName, *context.LexerError());
    }
    if (result != 0) {
        std::u16string message = context.ParserError().value_or(u"syntax error");
        DebugPrint(u"%s(%d): %s\n", scriptName, -1, message);
        RaiseError(scriptName, group.Reader().Line(), ExceptionHandleT::kError, nullptr, u"%s",
                   message);
    }
    context.ConvertTexts();
    NodePtr end = group.CreateNode();
    end->SetKind(kind::kEnd, 0);
    group.Append(std::move(end));
    // The page breaks were numbered 1, 2, 3 ... in list order as they were made.
    return 0;
}

ScriptStateNode* FindLabel(ScriptStateGroup& group, std::u16string_view name) {
    for (ScriptStateNode* n = group.First(); n; n = n->Next()) {
        // Only the first matching label counts: if no page break precedes it, the search raises
        // even when a later label of that name would have one.
        if (n->Kind() != kind::kLabel || !EqualsIgnoreAsciiCase(n->Arg(0), name)) {
            continue;
        }
        if (n->Prev() && n->Prev()->Kind() == kind::kPageBreak) {
            return n->Prev();
        }
        RaiseScriptError(n->Line(), u"ラベルの直前にページ区切りがありません");
    }
    return nullptr;
}

} // namespace velmor::TextScript
