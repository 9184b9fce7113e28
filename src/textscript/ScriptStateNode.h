// One compiled statement of a script: its kind, operator, page number and operands,
// linked into its group's list in source order.
#pragma once

#include "act/FixedHeap.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::TextScript {

class ScriptStateGroup;

// Command kinds as the compiler writes them into nodes.
namespace kind {
constexpr uint8_t kEnd = 0;
constexpr uint8_t kMessage = 1;
constexpr uint8_t kLabel = 5;
constexpr uint8_t kSetVariable = 9; // .PST
constexpr uint8_t kClearMessage = 12;
constexpr uint8_t kJump = 15;
constexpr uint8_t kRandomJump = 16;
constexpr uint8_t kCompareJump = 17; // .PJP
constexpr uint8_t kResetVariable = 18;
constexpr uint8_t kResetInitial = 19;
constexpr uint8_t kResetExcept = 20;
constexpr uint8_t kIgnoreVariable = 22; // .DON
constexpr uint8_t kJudge = 25;          // .IVG
constexpr uint8_t kPageBreak = 34;
constexpr uint8_t kLast = 41;
} // namespace kind

// An operand: its type tag and where its text lies in the group's text pool.
struct ArgumentRecord {
    static constexpr uint32_t kWord = 0;
    static constexpr uint32_t kText = 1; // messages and the texts of .SEL, .RMS, .CLM
    uint32_t type = kWord;
    uint32_t offset = 0;
    uint32_t length = 0;
};

// One link of a node's operand list.
struct ArgumentCell {
    ArgumentCell* next = nullptr;
    ArgumentRecord* record = nullptr;
};

// A node lives in a block of the node heap when its class fits there, else in the
// general heap (the group's MakeNode decides, its NodeDeleter undoes it). Each operand
// is one argument cell of the cell heap and one argument record of the argument heap,
// whose text is a span of the group's text pool; the node frees them.
class ScriptStateNode {
public:
    ScriptStateNode(ScriptStateGroup* group, int32_t line) : m_group(group), m_line(line) {}
    virtual ~ScriptStateNode();
    ScriptStateNode(const ScriptStateNode&) = delete;
    ScriptStateNode& operator=(const ScriptStateNode&) = delete;

    // Runs the command and returns the node to run next (none after the end node).
    // The base class runs control flow and variables; every other kind does nothing.
    // A ScriptError2 leaving it carries this node's line.
    virtual ScriptStateNode* Execute();

    ScriptStateNode* Prev() const { return m_prev; }
    ScriptStateNode* Next() const { return m_next; }
    ScriptStateGroup* Group() const { return m_group; }
    int32_t Line() const { return m_line; }
    uint8_t Kind() const { return m_kind; }
    uint8_t Op() const { return m_op; }
    int32_t Page() const { return m_page; }
    size_t ArgCount() const { return m_argCount; }
    // The operand at `index`, or an empty text when the node has fewer. The text lives
    // in the group's text pool: a view lasts until more text is added to the group.
    std::u16string_view Arg(size_t index) const;

    void SetKind(uint8_t kind, uint8_t op) {
        m_kind = kind;
        m_op = op;
    }
    void SetPage(int32_t page) { m_page = page; }
    // Appends an operand, its text copied into the group's text pool; a statement has
    // at most kMaxArgs, further ones are dropped.
    void AddArg(std::u16string_view arg, uint32_t type = ArgumentRecord::kWord);
    // Appends an operand whose text is already in the group's pool at `offset`.
    void AddPooledArg(uint32_t offset, uint32_t length, uint32_t type);
    static constexpr size_t kMaxArgs = 3;

protected:
    ScriptStateNode* ExecuteBase();

private:
    friend class ScriptStateGroup;
    friend struct NodeDeleter;
    using Handler = ScriptStateNode* (ScriptStateNode::*)();
    static Handler HandlerFor(uint8_t kind);

    ScriptStateNode* RunNothing() { return m_next; }
    ScriptStateNode* RunClearMessage();
    ScriptStateNode* RunSetVariable();
    ScriptStateNode* RunJump();
    ScriptStateNode* RunRandomJump();
    ScriptStateNode* RunCompareJump();
    ScriptStateNode* RunResetVariable();
    ScriptStateNode* RunResetInitial();
    ScriptStateNode* RunResetExcept();
    ScriptStateNode* RunJudge();
    ScriptStateNode* JumpTo(std::u16string_view label);

    ScriptStateNode* m_prev = nullptr;
    ScriptStateNode* m_next = nullptr;
    ScriptStateGroup* m_group;
    int32_t m_line;
    uint8_t m_kind = 0;
    uint8_t m_op = 0;
    uint8_t m_argCount = 0;
    bool m_inHeap = false; // the node's block is one of the node heap's
    int32_t m_page = 0;
    ArgumentCell* m_args = nullptr;
};

// The records must fit the blocks of their heaps.
static_assert(sizeof(ArgumentRecord) <= kArgumentBlockSize &&
              alignof(ArgumentRecord) <= kArgumentAlignment);
static_assert(sizeof(ArgumentCell) <= kArgumentCellBlockSize &&
              alignof(ArgumentCell) <= kArgumentCellAlignment);
static_assert(sizeof(ScriptStateNode) <= kNodeBlockSize &&
              alignof(ScriptStateNode) <= kNodeAlignment);

} // namespace velmor::TextScript
