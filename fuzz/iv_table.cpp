// Feeds arbitrary bytes to the "iv.txt" reader, then registers the judge variables and
// evaluates every condition as a run does.
#include "misc/Error.h"
#include "textscript/JumpTables.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/VariableStore.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

using namespace velmor;
using namespace velmor::TextScript;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Rejected inputs write a compile error line each; the sanitizers write to the
    // descriptor itself, so their reports still show.
    if (FILE* quiet = std::fopen("/dev/null", "w")) {
        stderr = quiet;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptStateGroup group;
    try {
        ReadJumpTables(group, std::string_view(reinterpret_cast<const char*>(data), size),
                       u"iv.txt");
    } catch (const ExceptionHandleT&) {
        return 0;
    }
    group.Prepare();
    for (const JudgeBlock& block : group.Judges()) {
        if (block.count < 0 || static_cast<size_t>(block.count) > kJudgeConditions) {
            __builtin_trap();
        }
        for (int32_t i = 0; i < block.count; ++i) {
            ConditionHolds(block.conditions[static_cast<size_t>(i)]);
        }
    }
    ClearVariables(LiveVariables());
    return 0;
}
