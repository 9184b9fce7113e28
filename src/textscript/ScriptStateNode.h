// One compiled statement of a script: its kind, operator, page number and operands,
// linked into its group's list in source order.
#pragma once

#include <array>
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

class ScriptStateNode {
public:
    ScriptStateNode(ScriptStateGroup* group, int32_t line) : group_(group), line_(line) {}
    virtual ~ScriptStateNode() = default;
    ScriptStateNode(const ScriptStateNode&) = delete;
    ScriptStateNode& operator=(const ScriptStateNode&) = delete;

    // Runs the command and returns the node to run next (none after the end node).
    // The base class runs control flow and variables; every other kind does nothing.
    // A ScriptError2 leaving it carries this node's line.
    virtual ScriptStateNode* Execute();

    ScriptStateNode* Prev() const { return prev_; }
    ScriptStateNode* Next() const { return next_; }
    ScriptStateGroup* Group() const { return group_; }
    int32_t Line() const { return line_; }
    uint8_t Kind() const { return kind_; }
    uint8_t Op() const { return op_; }
    int32_t Page() const { return page_; }
    size_t ArgCount() const { return argCount_; }
    // The operand at `index`, or an empty text when the node has fewer.
    std::u16string_view Arg(size_t index) const;

    void SetKind(uint8_t kind, uint8_t op) {
        kind_ = kind;
        op_ = op;
    }
    void SetPage(int32_t page) { page_ = page; }
    // Appends an operand; a statement has at most kMaxArgs, further ones are dropped.
    void AddArg(std::u16string_view arg);
    static constexpr size_t kMaxArgs = 3;

protected:
    ScriptStateNode* ExecuteBase();

private:
    friend class ScriptStateGroup;
    using Handler = ScriptStateNode* (ScriptStateNode::*)();
    static Handler HandlerFor(uint8_t kind);

    ScriptStateNode* RunNothing() { return next_; }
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

    ScriptStateNode* prev_ = nullptr;
    ScriptStateNode* next_ = nullptr;
    ScriptStateGroup* group_;
    int32_t line_;
    uint8_t kind_ = 0;
    uint8_t op_ = 0;
    int32_t page_ = 0;
    // The operands one after another in one string, which saves a script's many small
    // allocations; argEnds_ marks where each ends.
    std::u16string argText_;
    std::array<uint32_t, kMaxArgs> argEnds_{};
    uint8_t argCount_ = 0;
};

} // namespace velmor::TextScript
