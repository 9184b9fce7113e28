#include "ScriptTool.h"

#include "act/Wait.h"
#include "lib/Text.h"
#include "textscript/ScriptHost.h"
#include "textscript/ScriptRunState.h"
#include "textscript/VariableStore.h"

#include <cstdio>
#include <cstdlib>

namespace velmor::tool {

namespace {

// The base executor, plus a line for every page that begins.
class PrintingNode : public TextScript::ScriptStateNode {
public:
    using ScriptStateNode::ScriptStateNode;
    ScriptStateNode* Execute() override {
        if (Kind() == TextScript::kind::kPageBreak) {
            TextScript::RunState().currentPage = Page();
            std::printf("page %d\n", Page());
        }
        return ScriptStateNode::Execute();
    }
};

class PrintingGroup : public TextScript::ScriptStateGroup {
public:
    TextScript::NodePtr CreateNode() override { return MakeNode<PrintingNode>(); }
};

struct RunOptions {
    std::string script;
    std::string iv;
    int32_t startPage = -1;
};

const char* const kRunUsage =
    "usage: velmor-script run FILE [--iv=FILE] [--start-page=N]\n"
    "Reads the jump tables (--iv, else iv.txt beside FILE when there is one), compiles\n"
    "FILE, clears the variables and runs it with the control-flow and variable commands\n"
    "only. Prints 'page N' for every page break run, then VAR<TAB>NAME<TAB>VALUE for\n"
    "every variable. A runtime error ends with exit code 1.\n";

// Returns false on a usage error; `help` is set for --help.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& options, bool& help) {
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a.rfind("--iv=", 0) == 0) {
            options.iv = a.substr(5);
        } else if (a.rfind("--start-page=", 0) == 0) {
            char* end = nullptr;
            long page = std::strtol(a.c_str() + 13, &end, 10);
            if (end == a.c_str() + 13 || *end != '\0' || page < -1 || page > INT32_MAX) {
                return false;
            }
            options.startPage = static_cast<int32_t>(page);
        } else if (options.script.empty() && a.rfind("--", 0) != 0) {
            options.script = a;
        } else {
            return false;
        }
    }
    return help || !options.script.empty();
}

std::optional<std::string> ReadTables(const RunOptions& options) {
    if (!options.iv.empty()) {
        return ReadWholeFile(options.iv);
    }
    size_t slash = options.script.find_last_of("/\\");
    std::string folder = slash == std::string::npos ? "" : options.script.substr(0, slash + 1);
    return ReadWholeFile(folder + "iv.txt").value_or(std::string());
}

} // namespace

int RunCommand(const std::vector<std::string>& args) {
    RunOptions options;
    bool help = false;
    if (!ParseRunOptions(args, options, help)) {
        std::fputs(kRunUsage, stderr);
        return kUsage;
    }
    if (help) {
        std::fputs(kRunUsage, stdout);
        return kOk;
    }
    std::optional<std::string> iv = ReadTables(options);
    std::optional<std::string> script = ReadWholeFile(options.script);
    if (!iv || !script) {
        std::fprintf(stderr, "velmor-script: cannot read '%s'\n",
                     (!iv ? options.iv : options.script).c_str());
        return kFailed;
    }
    // No pictures, sound or input here: a frame passes at once.
    SetDoFrameHook([] {});
    PrintingGroup group;
    TextScript::RunState().currentGroup = &group;
    TextScript::CompileScriptTexts(group, *iv, ScriptNameOf(options.script), *script);
    try {
        group.Run(options.startPage);
    } catch (const ExceptionHandleT&) {
        return kFailed; // the runtime error's line is already on standard error
    }
    for (const auto& [key, record] : TextScript::LiveVariables()) {
        std::printf("VAR\t%s\t%d\n", Escape(record.name).c_str(), record.value);
    }
    return kOk;
}

} // namespace velmor::tool
