/*
 * Runs compiled script statements. Execute picks a member handler by the node's kind, and each
 * handler returns the node to run next, so a caller steps through a script by following the return
 * values. Operands form a singly linked list of cells and records taken from the group's pools,
 * and their text lies in the group's text pool. Handlers read and write the live variable store
 * and resolve jump labels through the group.
 */
#include "textscript/ScriptStateNode.h"

#include "lib/Text.h"
#include "misc/Error.h"
#include "textscript/JumpTables.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptRandom.h"
#include "textscript/ScriptRunState.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/VariableStore.h"

#include <array>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace velmor::TextScript {

namespace {

// True only for a nonempty text whose first unit is an ASCII digit; RunSetVariable uses it to
// reject a value that is not a literal.
bool StartsWithDigit(std::u16string_view text) {
    return !text.empty() && text[0] >= u'0' && text[0] <= u'9';
}

// Returns the live integer record of the name, making it with value 0 when absent, so setting or
// resetting an unknown name creates the variable.
VariableRecord& LiveRecord(std::u16string_view name) {
    VariableRecord* record = FindVariable(LiveVariables(), name);
    return record ? *record : SetVariable(LiveVariables(), name, 0);
}

// Zeroes the integer variables whose first letter is (or is not) that of `c`.
void ResetByInitial(std::u16string_view c, bool matching) {
    // ASCII case is ignored, and an empty operand or name compares as '\0'. Example: operand "abc"
    // gives 'A', so "Apple" is zeroed when matching and "Bob" is zeroed when not.
    char16_t initial = c.empty() ? u'\0' : AsciiUpper(c[0]);
    for (const auto& [key, record] : LiveVariables()) {
        std::u16string_view name = record.name;
        char16_t first = name.empty() ? u'\0' : AsciiUpper(name[0]);
        if (record.type == VariableRecord::kInteger && (first == initial) == matching) {
            record.value = 0;
        }
    }
}

} // namespace

// Gives each operand's record and cell back to the group's pools, or frees them to the argument
// heaps when the node has no group; next is read first because the cell is released in the same
// step.
ScriptStateNode::~ScriptStateNode() {
    for (ArgumentCell* cell = m_args; cell;) {
        ArgumentCell* next = cell->next;
        if (m_group) {
            m_group->ArgumentRecords().Give(cell->record);
            m_group->ArgumentCells().Give(cell);
        } else {
            Free(ArgumentHeap(), cell->record);
            Free(ArgumentCellHeap(), cell);
        }
        cell = next;
    }
}

// Walks index links from the head; an index past the end, or a node without a group, gives an
// empty view.
std::u16string_view ScriptStateNode::Arg(size_t index) const {
    const ArgumentCell* cell = m_args;
    for (; cell && index > 0; --index) {
        cell = cell->next;
    }
    if (!cell || !m_group) {
        return {};
    }
    const ArgumentRecord& r = *cell->record;
    return m_group->Text(r.type, r.offset, r.length);
}

void ScriptStateNode::AddArg(std::u16string_view arg, uint32_t type) {
    if (m_argCount >= kMaxArgs || !m_group) {
        return;
    }
    // Checked before the text is pooled, so the length cast below cannot truncate.
    if (arg.size() > UINT32_MAX) {
        throw std::length_error("operand exceeds 2^32 - 1 characters");
    }
    AddPooledArg(m_group->AddText(type, arg), static_cast<uint32_t>(arg.size()), type);
}

void ScriptStateNode::AddPooledArg(uint32_t offset, uint32_t length, uint32_t type) {
    // Without a group the operand's text would have no pool to live in.
    if (m_argCount >= kMaxArgs || !m_group) {
        return;
    }
    // Both blocks are taken before anything is linked; if either is missing, the other goes back
    // and bad_alloc is thrown, leaving the node and the pools unchanged.
    void* record = m_group->ArgumentRecords().Take();
    void* cell = m_group->ArgumentCells().Take();
    if (!record || !cell) {
        if (record) {
            m_group->ArgumentRecords().Give(record);
        }
        if (cell) {
            m_group->ArgumentCells().Give(cell);
        }
        throw std::bad_alloc();
    }
    auto* link =
        new (cell) ArgumentCell{nullptr, new (record) ArgumentRecord{type, offset, length}};
    // Appends at the tail so Arg(0) is the first operand added; the walk is short because a node
    // holds at most kMaxArgs.
    ArgumentCell** tail = &m_args;
    while (*tail) {
        tail = &(*tail)->next;
    }
    *tail = link;
    ++m_argCount;
}

ScriptStateNode* ScriptStateNode::Execute() {
    return ExecuteBase();
}

ScriptStateNode* ScriptStateNode::ExecuteBase() {
    try {
        // Dispatches through a pointer to member, so the chosen handler runs on this node.
        return (this->*HandlerFor(m_kind))();
    } catch (ScriptError2& e) {
        e.SetLine(m_line); // errors are reported on the line of the command that ran
        throw;
    }
}

ScriptStateNode::Handler ScriptStateNode::HandlerFor(uint8_t nodeKind) {
    // Built once, on the first call; every slot starts as RunNothing, so kinds without a handler,
    // and any kind above kLast, just advance.
    static const std::array<Handler, kind::kLast + 1> table = [] {
        std::array<Handler, kind::kLast + 1> t;
        t.fill(&ScriptStateNode::RunNothing);
        t[kind::kSetVariable] = &ScriptStateNode::RunSetVariable;
        t[kind::kClearMessage] = &ScriptStateNode::RunClearMessage;
        t[kind::kJump] = &ScriptStateNode::RunJump;
        t[kind::kRandomJump] = &ScriptStateNode::RunRandomJump;
        t[kind::kCompareJump] = &ScriptStateNode::RunCompareJump;
        t[kind::kResetVariable] = &ScriptStateNode::RunResetVariable;
        t[kind::kResetInitial] = &ScriptStateNode::RunResetInitial;
        t[kind::kResetExcept] = &ScriptStateNode::RunResetExcept;
        t[kind::kJudge] = &ScriptStateNode::RunJudge;
        return t;
    }();
    return nodeKind < table.size() ? table[nodeKind] : &ScriptStateNode::RunNothing;
}

// A run of .CLM lines is passed in one step.
ScriptStateNode* ScriptStateNode::RunClearMessage() {
    // Returns the first node after the run that is not a clear-message node, or null when the list
    // ends inside the run.
    ScriptStateNode* n = m_next;
    while (n && n->m_kind == kind::kClearMessage) {
        n = n->m_next;
    }
    return n;
}

ScriptStateNode* ScriptStateNode::RunSetVariable() {
    // In replay mode the assignment is skipped and the variable keeps its value.
    if (RunState().replayMode) {
        return m_next;
    }
    VariableRecord& record = LiveRecord(Arg(0));
    if (!StartsWithDigit(Arg(1))) {
        RaiseScriptError(m_line, u"数値を指定してください。");
    }
    // Arithmetic is unsigned, so it wraps modulo 2^32: value 5 with '-' and 7 gives 0xFFFFFFFE,
    // stored as -2. Any op other than '+' or '-' assigns.
    uint32_t n = static_cast<uint32_t>(EvaluateOperand(Arg(1), 0));
    uint32_t value = static_cast<uint32_t>(record.value);
    value = m_op == '+' ? value + n : m_op == '-' ? value - n : n;
    record.value = static_cast<int32_t>(value);
    return m_next;
}

ScriptStateNode* ScriptStateNode::JumpTo(std::u16string_view label) {
    ScriptStateNode* target = FindLabel(*m_group, label);
    if (!target) {
        RaiseScriptError(m_line, u"ラベルが見つかりません。[%s]", label);
    }
    return target;
}

ScriptStateNode* ScriptStateNode::RunJump() {
    return JumpTo(Arg(0));
}

// Three .RJP lines in a row are one command with three targets of equal chance.
ScriptStateNode* ScriptStateNode::RunRandomJump() {
    constexpr int kTargets = 3;
    int count = 0;
    // Counts at most four consecutive random-jump nodes starting here, so a run of exactly three
    // passes, while a run of two, or of four or more, raises an error.
    for (ScriptStateNode* n = this; n && n->m_kind == kind::kRandomJump && count <= kTargets;
         n = n->m_next) {
        ++count;
    }
    if (count != kTargets) {
        RaiseScriptError(m_line, u"RJP: ジャンプ先を３つ指定してください。");
    }
    ScriptStateNode* chosen = this;
    // The remainder picks the target: 0 takes this node's label, 1 the next node's, 2 the third's.
    for (int r = ScriptRandom() % kTargets; r > 0; --r) {
        chosen = chosen->m_next;
    }
    return JumpTo(chosen->Arg(0));
}

ScriptStateNode* ScriptStateNode::RunCompareJump() {
    if (RunState().replayMode) {
        return m_next;
    }
    int32_t a = EvaluateOperand(Arg(0), 0);
    int32_t b = EvaluateOperand(Arg(1), 0);
    // An op other than '<', '=' or '>' never holds, so the node falls through to the next one.
    bool holds = (m_op == '<' && a < b) || (m_op == '=' && a == b) || (m_op == '>' && a > b);
    return holds ? JumpTo(Arg(2)) : m_next;
}

ScriptStateNode* ScriptStateNode::RunResetVariable() {
    LiveRecord(Arg(0)).value = 0;
    return m_next;
}

ScriptStateNode* ScriptStateNode::RunResetInitial() {
    ResetByInitial(Arg(0), true);
    return m_next;
}

ScriptStateNode* ScriptStateNode::RunResetExcept() {
    ResetByInitial(Arg(0), false);
    return m_next;
}

ScriptStateNode* ScriptStateNode::RunJudge() {
    // Judge receives the group and the evaluated operand, and its result is the next node; an
    // unknown variable evaluates to 0.
    return Judge(*m_group, EvaluateOperand(Arg(0), 0));
}

} // namespace velmor::TextScript
