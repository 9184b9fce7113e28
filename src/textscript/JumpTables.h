// The tables of "iv.txt": twenty numbered jump targets and the judge blocks that
// `.IVG` tries before falling back to them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::TextScript {

class ScriptStateGroup;
class ScriptStateNode;

struct IVJUMPTABLENODE {
    std::u16string label; // upper case
    std::u16string description;
};
constexpr size_t kJumpTableEntries = 20;
using JumpTable = std::array<IVJUMPTABLENODE, kJumpTableEntries>;

// Judge operators: '=' equal, '!' not equal, '<' less, '>' greater, '[' less or equal,
// ']' greater or equal, 0 none (never holds).
struct IVJUDGECONDITION {
    std::u16string left;
    std::u16string right;
    uint8_t op = 0;
};

constexpr size_t kJudgeConditions = 8;
struct IVJUDGETABLENODE {
    int32_t number = 0;
    std::u16string label; // upper case
    int32_t line = 0;     // the line of its "#", for the scenario tool's reports
    int32_t count = 0;
    std::array<IVJUDGECONDITION, kJudgeConditions> conditions;
};
using JudgeBlock = IVJUDGETABLENODE;

// Reads the text of "iv.txt" into the group's tables. Errors are raised as
// ExceptionHandleT with `name` as the source, after a "Compile Error" debug line.
int ReadJumpTables(ScriptStateGroup& group, std::string_view text, std::u16string_view name);

// Whether a judge condition holds on the live variables.
bool ConditionHolds(const IVJUDGECONDITION& condition);

// The `.IVG n` lookup: the page break of the first judge block numbered n whose
// conditions all hold, else of jump-table entry n (negative n counts from the end).
// Raises ScriptError2 on line 0 when the label is not there.
ScriptStateNode* Judge(ScriptStateGroup& group, int32_t number);

} // namespace velmor::TextScript
