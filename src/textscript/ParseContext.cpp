#include "textscript/ParseContext.h"

#include "textscript/ScriptStateGroup.h"
#include "textscript/VariableStore.h"

#include <algorithm>
#include <cstring>

namespace velmor::TextScript {

const char* ParserMessage(const char* message) {
    // Bison calls its overflow "memory exhausted", which reads as if the machine ran out
    // of memory; what ran out is the parser's stack, the nesting of the script.
    if (std::strcmp(message, "memory exhausted") == 0) {
        return "parser stack overflow";
    }
    return message;
}

ParseContext::ParseContext(ScriptStateGroup& group)
    : m_group(group), m_lexer(group.Reader(), m_messages) {
    // The messages come from distinct bytes of the text: room for them all at once
    // spares growing and copying the store.
    m_messages.reserve(group.Reader().Size());
}

Token ParseContext::NextToken() {
    if (!m_lexerError) {
        try {
            return m_lexer.Next();
        } catch (const ScriptError2& e) {
            m_lexerError = e;
        }
    }
    Token junk;
    junk.type = Token::Type::Junk;
    return junk;
}

int ParseContext::KeepText() {
    return -(++m_messageCount);
}

void ParseContext::ConvertTexts() {
    // The converted messages become the group's message pool as they are, 0
    // separators and all; each node's operand is its part.
    std::u16string converted = Cp932ToUtf16Lenient(m_messages);
    size_t size = converted.size();
    uint32_t base = m_group.AddTexts(std::move(converted));
    std::u16string_view all =
        m_group.Text(ArgumentRecord::kText, base, static_cast<uint32_t>(size));
    size_t at = 0;
    for (ScriptStateNode* node : m_textNodes) {
        size_t end = std::min(all.find(u'\0', at), all.size());
        node->AddPooledArg(base + static_cast<uint32_t>(at), static_cast<uint32_t>(end - at),
                           ArgumentRecord::kText);
        at = std::min(end + 1, all.size());
    }
    m_messages.clear();
    m_textNodes.clear();
}

int ParseContext::Keep(std::u16string_view text) {
    uint32_t offset = m_group.AddText(ArgumentRecord::kWord, text);
    m_words.push_back(Word{offset, static_cast<uint32_t>(text.size())});
    return static_cast<int>(m_words.size() - 1);
}

void ParseContext::MakeNode(int nodeKind, int op, std::initializer_list<int> operands) {
    NodePtr node = m_group.CreateNode();
    node->SetKind(static_cast<uint8_t>(nodeKind), static_cast<uint8_t>(op));
    size_t next = 0;
    for (int index : operands) {
        if (index < 0) {
            m_textNodes.push_back(node.get());
            continue;
        }
        const Word& word = m_words.at(static_cast<size_t>(index));
        node->AddPooledArg(word.offset, word.length, ArgumentRecord::kWord);
        next = static_cast<size_t>(index) + 1;
    }
    // Once no word waits as the parser's look-ahead, the kept words can all go.
    if (next != 0 && next == m_words.size()) {
        m_words.clear();
    }
    // Variables named by a statement exist from the moment it is compiled.
    if (nodeKind == kind::kSetVariable || nodeKind == kind::kCompareJump ||
        nodeKind == kind::kResetVariable || nodeKind == kind::kIgnoreVariable) {
        size_t named = nodeKind == kind::kCompareJump ? 2 : 1;
        for (size_t i = 0; i < named; ++i) {
            RegisterVariable(node->Arg(i));
        }
    }
    m_group.Append(std::move(node));
}

bool ParseContext::MakeOneCharNode(int nodeKind, int operand) {
    if (m_words.at(static_cast<size_t>(operand)).length != 1) {
        m_parserError = u"変数名は１文字にして下さい";
        return false;
    }
    MakeNode(nodeKind, 0, {operand});
    return true;
}

void ParseContext::MakePageBreak() {
    MakeNode(kind::kPageBreak, 0, {});
    m_group.Last()->SetPage(++m_pages);
}

void ParseContext::SetParserError(const char* message) {
    if (!m_parserError && !m_lexerError) {
        m_parserError = Utf8ToUtf16(message);
    }
}

} // namespace velmor::TextScript
