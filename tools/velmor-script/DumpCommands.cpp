/*
 * Implements the dump and dump-iv commands, which compile one script or read the jump tables of
 * iv.txt and print the result as tab-separated lines on standard output. Both look for --help or
 * -h anywhere first, then read exactly one file argument. A wrong argument count exits with the
 * usage code, and an unreadable file exits with the failure code.
 */
#include "ScriptTool.h"

#include "lib/Text.h"
#include "textscript/JumpTables.h"
#include "textscript/ScriptCompiler.h"

#include <cstdio>

namespace velmor::tool {

namespace {

// Help goes to standard output and counts as success.
bool WantsHelp(const std::vector<std::string>& args, const char* usage) {
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(usage, stdout);
            return true;
        }
    }
    return false;
}

// Prints the usage for a wrong argument count and an error for an unreadable file; callers tell
// the two apart by the argument count.
std::optional<std::string> ReadArgumentFile(const std::vector<std::string>& args,
                                            const char* usage) {
    if (args.size() != 1) {
        std::fputs(usage, stderr);
        return std::nullopt;
    }
    std::optional<std::string> text = ReadWholeFile(args[0]);
    if (!text) {
        std::fprintf(stderr, "velmor-script: cannot read '%s'\n", args[0].c_str());
    }
    return text;
}

// A zero op byte becomes an empty field, so every line keeps the same number of columns.
std::string Op(uint8_t op) {
    return op ? std::string(1, static_cast<char>(op)) : std::string();
}

} // namespace

int DumpCommand(const std::vector<std::string>& args) {
    const char* usage = "usage: velmor-script dump FILE\n"
                        "Compiles one script and prints a line per node in list order:\n"
                        "LINE<TAB>KIND<TAB>OP<TAB>PAGE, then <TAB>ARG for each argument.\n";
    if (WantsHelp(args, usage)) {
        return kOk;
    }
    std::optional<std::string> text = ReadArgumentFile(args, usage);
    if (!text) {
        return args.size() == 1 ? kFailed : kUsage;
    }
    TextScript::ScriptStateGroup group;
    TextScript::Compile(group, *text, ScriptNameOf(args[0]));
    for (const TextScript::ScriptStateNode* n = group.First(); n; n = n->Next()) {
        std::string line = std::to_string(n->Line()) + "\t" + std::to_string(n->Kind()) + "\t" +
                           Op(n->Op()) + "\t" + std::to_string(n->Page());
        for (size_t i = 0; i < n->ArgCount(); ++i) {
            line += "\t" + Escape(n->Arg(i));
        }
        std::printf("%s\n", line.c_str());
    }
    return kOk;
}

int DumpIvCommand(const std::vector<std::string>& args) {
    const char* usage = "usage: velmor-script dump-iv FILE\n"
                        "Reads iv.txt and prints J<TAB>INDEX<TAB>LABEL<TAB>DESCRIPTION for the\n"
                        "20 jump-table entries, B<TAB>NUMBER<TAB>LABEL<TAB>COUNT for each judge\n"
                        "block and C<TAB>LEFT<TAB>OP<TAB>RIGHT for each of its conditions.\n";
    if (WantsHelp(args, usage)) {
        return kOk;
    }
    std::optional<std::string> text = ReadArgumentFile(args, usage);
    if (!text) {
        return args.size() == 1 ? kFailed : kUsage;
    }
    TextScript::ScriptStateGroup group;
    TextScript::ReadJumpTables(group, *text, ScriptNameOf(args[0]));
    for (size_t i = 0; i < group.Jumps().size(); ++i) {
        const TextScript::IVJUMPTABLENODE& e = group.Jumps()[i];
        // Entries are numbered from 0 here, while check reports a table entry at line i + 1.
        std::printf("J\t%zu\t%s\t%s\n", i, Escape(e.label).c_str(), Escape(e.description).c_str());
    }
    for (const TextScript::JudgeBlock& b : group.Judges()) {
        std::printf("B\t%d\t%s\t%d\n", b.number, Escape(b.label).c_str(), b.count);
        for (int32_t i = 0; i < b.count; ++i) {
            const TextScript::IVJUDGECONDITION& c = b.conditions[static_cast<size_t>(i)];
            std::printf("C\t%s\t%s\t%s\n", Escape(c.left).c_str(), Op(c.op).c_str(),
                        Escape(c.right).c_str());
        }
    }
    return kOk;
}

} // namespace velmor::tool
