// Feeds arbitrary bytes to the script compiler, then checks the list it builds and
// looks up every label the way jumps do.
#include "misc/Error.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/VariableStore.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

using namespace velmor;
using namespace velmor::TextScript;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every rejected input writes a compile error line; keep them out of the way. The
    // sanitizers write to the descriptor itself, so their reports still show.
    if (FILE* quiet = std::fopen("/dev/null", "w")) {
        stderr = quiet;
    }
    return 0;
}

namespace {

void CheckList(ScriptStateGroup& group) {
    size_t count = 0;
    int32_t page = 0;
    ScriptStateNode* prev = nullptr;
    for (ScriptStateNode* n = group.First(); n; n = n->Next()) {
        if (n->Prev() != prev || n->Group() != &group || n->Kind() > kind::kLast) {
            __builtin_trap();
        }
        if (n->Kind() == kind::kPageBreak && n->Page() != ++page) {
            __builtin_trap();
        }
        if (n->Kind() == kind::kLabel) {
            try {
                FindLabel(group, n->Arg(0));
            } catch (const ScriptError2&) {
            }
        }
        prev = n;
        ++count;
    }
    if (count != group.Count() || !prev || prev->Kind() != kind::kEnd) {
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptStateGroup group;
    try {
        Compile(group, std::string_view(reinterpret_cast<const char*>(data), size), u"fuzz.txt");
    } catch (const ExceptionHandleT&) {
        ClearVariables(LiveVariables());
        return 0;
    }
    CheckList(group);
    ClearVariables(LiveVariables());
    return 0;
}
