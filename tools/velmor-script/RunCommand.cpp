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

// Commands a run may execute before it counts as endless. Without pictures or input
// nothing here waits, so a jump back that the game would only take on the player's
// choice runs for ever; a whole scenario played through runs far fewer commands.
constexpr uint64_t kDefaultMaxSteps = 1000000;

// Counts the commands a run executes and remembers the last jump that went back, which
// is where a loop closes.
class StepLimit {
public:
    explicit StepLimit(uint64_t maxSteps) : m_maxSteps(maxSteps) {}
    // Raises the runtime error that ends the run once the limit is reached.
    void Count(const TextScript::ScriptStateNode& node) {
        if (++m_steps <= m_maxSteps) {
            return;
        }
        int32_t line = m_loopLine >= 0 ? m_loopLine : node.Line();
        // Short enough for one debug line of 127 characters with the name in front.
        RaiseScriptError(line, u"no end after %u commands; the jump on this line closes the loop",
                         m_maxSteps);
    }
    void Went(const TextScript::ScriptStateNode& from, const TextScript::ScriptStateNode* to) {
        if (to && to != from.Next() && to->Line() <= from.Line()) {
            m_loopLine = from.Line();
        }
    }

private:
    uint64_t m_maxSteps;
    uint64_t m_steps = 0;
    int32_t m_loopLine = -1;
};

// The base executor, plus a line for every page that begins.
class PrintingNode : public TextScript::ScriptStateNode {
public:
    using ScriptStateNode::ScriptStateNode;
    ScriptStateNode* Execute() override;
};

class PrintingGroup : public TextScript::ScriptStateGroup {
public:
    explicit PrintingGroup(uint64_t maxSteps) : m_limit(maxSteps) {}
    TextScript::NodePtr CreateNode() override { return MakeNode<PrintingNode>(); }
    StepLimit& Limit() { return m_limit; }

private:
    StepLimit m_limit;
};

TextScript::ScriptStateNode* PrintingNode::Execute() {
    StepLimit& limit = static_cast<PrintingGroup*>(Group())->Limit();
    limit.Count(*this);
    if (Kind() == TextScript::kind::kPageBreak) {
        TextScript::RunState().currentPage = Page();
        std::printf("page %d\n", Page());
    }
    ScriptStateNode* next = ScriptStateNode::Execute();
    limit.Went(*this, next);
    return next;
}

struct RunOptions {
    std::string script;
    std::string iv;
    int32_t startPage = -1;
    uint64_t maxSteps = kDefaultMaxSteps;
};

const char* const kRunUsage =
    "usage: velmor-script run FILE [--iv=FILE] [--start-page=N] [--max-steps=N]\n"
    "Reads the jump tables (--iv, else iv.txt beside FILE when there is one), compiles\n"
    "FILE, clears the variables and runs it with the control-flow and variable commands\n"
    "only. Prints 'page N' for every page break run, then VAR<TAB>NAME<TAB>VALUE for\n"
    "every variable. A runtime error ends with exit code 1, and so does a run that\n"
    "executes more than --max-steps commands (default 1000000): it names the line of\n"
    "the jump that closes the loop.\n";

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
        } else if (a.rfind("--max-steps=", 0) == 0) {
            char* end = nullptr;
            unsigned long long steps = std::strtoull(a.c_str() + 12, &end, 10);
            if (end == a.c_str() + 12 || *end != '\0' || steps == 0 || a[12] == '-') {
                return false;
            }
            options.maxSteps = steps;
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
    PrintingGroup group(options.maxSteps);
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
