/*
 * Reads the text of "iv.txt" into the group's tables and answers `.IVG` lookups from them. The
 * first twenty lines fill the jump table in order. Judge blocks follow, each made of a "#" line, a
 * label line and then condition lines. Reading goes through the group's ScriptReader one character
 * at a time, with Unget as the only look-ahead.
 */
#include "textscript/JumpTables.h"

#include "lib/Text.h"
#include "misc/Debug.h"
#include "misc/Error.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptLexer.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/VariableStore.h"

namespace velmor::TextScript {

namespace {

// Reads "iv.txt" with the group's reader.
class JumpTableReader {
public:
    explicit JumpTableReader(ScriptStateGroup& group) : m_group(group), m_r(group.Reader()) {}

    void ReadJumpEntries();
    // Reads one judge block; false at the end of the text.
    bool ReadJudgeBlock();

private:
    void SkipBlanks();
    void SkipBlanksAndLines();
    bool SkipCommentLine();
    std::u16string ReadLabel();
    std::string RestOfLine();
    void SkipRestOfLine() { RestOfLine(); }
    bool ReadCondition(JudgeBlock& block);
    uint8_t ReadOperator();

    ScriptStateGroup& m_group;
    ScriptReader& m_r;
};

void JumpTableReader::SkipBlanks() {
    // Stops at the first character that is neither a space nor a tab and puts it back; line breaks
    // are not skipped.
    int c = m_r.Get();
    while (c == ' ' || c == '\t') {
        c = m_r.Get();
    }
    m_r.Unget(c);
}

void JumpTableReader::SkipBlanksAndLines() {
    int c = m_r.Get();
    while (c == ' ' || c == '\t' || c == '\n') {
        c = m_r.Get();
    }
    m_r.Unget(c);
}

// Drops a "//" comment up to its line end; false (nothing read) when there is none.
bool JumpTableReader::SkipCommentLine() {
    int c = m_r.Get();
    if (c != '/') {
        m_r.Unget(c);
        return false;
    }
    int d = m_r.Get();
    if (d != '/') {
        m_r.Unget(d);
        m_r.Unget(c);
        return false;
    }
    SkipRestOfLine();
    return true;
}

std::u16string JumpTableReader::ReadLabel() {
    std::u16string label;
    int c = m_r.Get();
    // Word characters are upper-cased as ASCII, so "prsk" and "PRSK" read as one label; the first
    // other character is put back.
    while (IsWordChar(c)) {
        label.push_back(static_cast<char16_t>(AsciiUpper(static_cast<char>(c))));
        c = m_r.Get();
    }
    m_r.Unget(c);
    return label;
}

// The rest of the line as bytes; its line break is consumed.
std::string JumpTableReader::RestOfLine() {
    std::string bytes;
    for (int c = m_r.Get(); c != ScriptReader::kEnd && c != '\n'; c = m_r.Get()) {
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

void JumpTableReader::ReadJumpEntries() {
    // One line per entry, twenty in all; a "//" anywhere on the line cuts the description there,
    // and the blanks after the label are dropped.
    for (IVJUMPTABLENODE& entry : m_group.Jumps()) {
        SkipBlanks();
        entry.label = ReadLabel();
        SkipBlanks();
        std::string rest = RestOfLine();
        size_t comment = rest.find("//");
        if (comment != std::string::npos) {
            rest.resize(comment);
        }
        entry.description = Cp932ToUtf16Lenient(rest);
    }
}

bool JumpTableReader::ReadJudgeBlock() {
    // Blank lines and whole "//" lines are skipped in turn until neither is left, so they may be
    // mixed freely.
    do {
        SkipBlanksAndLines();
    } while (SkipCommentLine());
    int c = m_r.Get();
    if (c == ScriptReader::kEnd) {
        return false;
    }
    if (c != '#') {
        RaiseScriptError(m_r.Line(), u"書式が違います");
    }
    JudgeBlock block;
    block.line = m_r.Line();
    uint32_t number = 0;
    // Only decimal digits count, with no sign: "#12" gives 12, while "#-1" stops at "-" and gives
    // 0; the rest of the line is skipped.
    for (c = m_r.Get(); c >= '0' && c <= '9'; c = m_r.Get()) {
        number = number * 10u + static_cast<uint32_t>(c - '0');
    }
    m_r.Unget(c);
    block.number = static_cast<int32_t>(number);
    SkipRestOfLine();
    SkipBlanksAndLines();
    block.label = ReadLabel();
    SkipRestOfLine();
    while (ReadCondition(block)) {
    }
    m_group.Judges().push_back(std::move(block));
    return true;
}

// Reads one condition line into the block; false at the next block or the end.
bool JumpTableReader::ReadCondition(JudgeBlock& block) {
    do {
        SkipBlanksAndLines();
    } while (SkipCommentLine());
    int c = m_r.Get();
    m_r.Unget(c);
    if (c == ScriptReader::kEnd || c == '#') {
        return false;
    }
    // A block holds eight conditions; more would be silently lost, so they are refused.
    if (static_cast<size_t>(block.count) >= kJudgeConditions) {
        RaiseScriptError(m_r.Line(), u"書式が違います");
    }
    // Operands are read like block labels, and blanks or even line breaks may stand around the
    // operator.
    IVJUDGECONDITION& condition = block.conditions[static_cast<size_t>(block.count++)];
    condition.left = ReadLabel();
    SkipBlanksAndLines();
    condition.op = ReadOperator();
    SkipBlanksAndLines();
    condition.right = ReadLabel();
    SkipRestOfLine();
    return true;
}

uint8_t JumpTableReader::ReadOperator() {
    // Always reads two characters and puts neither back: "<=" gives '[', ">=" gives ']', "<>"
    // gives '!', and ">>" or "<<" gives '>' or '<'. A lone '<' or '>' gives 0.
    int a = m_r.Get();
    int b = m_r.Get();
    if (a == '=') {
        return '=';
    }
    if (a == '>') {
        return b == '>' ? '>' : b == '=' ? ']' : 0;
    }
    if (a == '<') {
        return b == '<' ? '<' : b == '=' ? '[' : b == '>' ? '!' : 0;
    }
    return 0;
}

ScriptStateNode* FindJudgeLabel(ScriptStateGroup& group, const std::u16string& label) {
    ScriptStateNode* target = FindLabel(group, label);
    if (!target) {
        RaiseScriptError(0, u"ラベルが見つかりません。[%s]", label);
    }
    return target;
}

} // namespace

int ReadJumpTables(ScriptStateGroup& group, std::string_view text, std::u16string_view name) {
    group.Reader().Reset(text);
    group.Jumps() = JumpTable();
    group.Judges().clear();
    try {
        JumpTableReader reader(group);
        reader.ReadJumpEntries();
        while (reader.ReadJudgeBlock()) {
        }
    } catch (const ScriptError2& e) {
        DebugPrint(u"%s(%d): Compile Error: %s\n", name, e.Line(), e.Message());
        RaiseError(name, e.Line(), ExceptionHandleT::kError, nullptr, u"%s", e.Message());
    }
    return 0;
}

bool ConditionHolds(const IVJUDGECONDITION& condition) {
    // Both sides are evaluated by EvaluateOperand and compared as signed 32-bit values; operator 0
    // or any unknown code gives false.
    int32_t l = EvaluateOperand(condition.left, 0);
    int32_t r = EvaluateOperand(condition.right, 0);
    switch (condition.op) {
    case '=':
        return l == r;
    case '!':
        return l != r;
    case '<':
        return l < r;
    case '>':
        return l > r;
    case '[':
        return l <= r;
    case ']':
        return l >= r;
    default:
        return false;
    }
}

ScriptStateNode* Judge(ScriptStateGroup& group, int32_t number) {
    for (const JudgeBlock& block : group.Judges()) {
        if (block.number != number) {
            continue;
        }
        bool holds = true;
        // Stops at the first condition that fails; a block with no conditions always holds.
        for (int32_t i = 0; i < block.count && holds; ++i) {
            holds = ConditionHolds(block.conditions[static_cast<size_t>(i)]);
        }
        if (holds) {
            return FindJudgeLabel(group, block.label);
        }
    }
    // No block holds: the jump table, where a negative number counts from the end.
    int32_t entries = static_cast<int32_t>(kJumpTableEntries);
    // With twenty entries, -1 gives index 19 and -20 gives index 0; 20, 25 or -21 fall outside and
    // raise with an empty label.
    int32_t index = number < 0 ? number + entries : number;
    if (index < 0 || index >= entries) {
        RaiseScriptError(0, u"ラベルが見つかりません。[%s]", u"");
    }
    return FindJudgeLabel(group, group.Jumps()[static_cast<size_t>(index)].label);
}

} // namespace velmor::TextScript
