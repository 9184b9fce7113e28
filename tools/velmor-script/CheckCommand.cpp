#include "ScriptTool.h"

#include "archive/IArchive.h"
#include "lib/Format.h"
#include "lib/Text.h"
#include "textscript/JumpTables.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptHost.h"

#include <cstdio>
#include <filesystem>
#include <set>

namespace velmor::tool {

namespace {

const char* const kCheckUsage =
    "usage: velmor-script check [GAMEDIR]\n"
    "Compiles iv.txt and _start.txt of the game (from script/data, else script.saf, under\n"
    "GAMEDIR or GAMEDIR/../data) and reports, as NAME(LINE): MESSAGE, every label that a\n"
    ".JMP, .PJP, .RJP, .SEL, jump-table entry or judge block names but the script does not\n"
    "define or that has no page break before it, and every .RJP run that is not exactly\n"
    "three lines. Exit code 1 when there is any finding.\n";

// The script archive as the engine mounts it: the folder when it holds "_start.txt",
// otherwise "script.saf".
ComPtr<IArchive> OpenScriptArchive(const std::string& gameDir) {
    namespace fs = std::filesystem;
    for (const std::string& root : {gameDir + "/", gameDir + "/../data/"}) {
        if (fs::exists(root + "script/data/_start.txt")) {
            return CreateDirArchive(Utf8ToUtf16(root + "script/data"));
        }
        if (fs::exists(root + "script.saf")) {
            return CreateSafArchive(Utf8ToUtf16(root + "script.saf"));
        }
    }
    return ComPtr<IArchive>();
}

class LabelChecker {
public:
    explicit LabelChecker(TextScript::ScriptStateGroup& group) : m_group(group) {}
    void CheckScript();
    void CheckTables();
    int Findings() const { return m_findings; }

private:
    void Check(std::u16string_view label, std::u16string_view where, int32_t line);
    void Report(std::u16string_view where, int32_t line, std::u16string_view message);

    TextScript::ScriptStateGroup& m_group;
    std::set<int32_t> m_misplaced; // label lines already reported
    int m_findings = 0;
};

void LabelChecker::Report(std::u16string_view where, int32_t line, std::u16string_view message) {
    std::printf("%s(%d): %s\n", Utf16ToUtf8(where).c_str(), line, Utf16ToUtf8(message).c_str());
    ++m_findings;
}

void LabelChecker::Check(std::u16string_view label, std::u16string_view where, int32_t line) {
    try {
        if (!TextScript::FindLabel(m_group, label)) {
            Report(where, line, Format(u"ラベルが見つかりません。[%s]", label));
        }
    } catch (const TextScript::ScriptError2& e) {
        if (m_misplaced.insert(e.Line()).second) {
            Report(m_group.ScriptName(), e.Line(), e.Message());
        }
    }
}

void LabelChecker::CheckScript() {
    using namespace TextScript::kind;
    const std::u16string& name = m_group.ScriptName();
    for (TextScript::ScriptStateNode* n = m_group.First(); n; n = n->Next()) {
        switch (n->Kind()) {
        case kJump:
            Check(n->Arg(0), name, n->Line());
            break;
        case kCompareJump:
            Check(n->Arg(2), name, n->Line());
            break;
        case 10:
            Check(n->Arg(0), name, n->Line());
            break; // .SEL
        case kRandomJump:
            Check(n->Arg(0), name, n->Line());
            break;
        default:
            break;
        }
        bool runStart =
            n->Kind() == kRandomJump && (!n->Prev() || n->Prev()->Kind() != kRandomJump);
        if (runStart) {
            int count = 0;
            for (auto* r = n; r && r->Kind() == kRandomJump; r = r->Next()) {
                ++count;
            }
            if (count != 3) {
                Report(name, n->Line(), u"RJP: ジャンプ先を３つ指定してください。");
            }
        }
    }
}

void LabelChecker::CheckTables() {
    for (size_t i = 0; i < m_group.Jumps().size(); ++i) {
        const std::u16string& label = m_group.Jumps()[i].label;
        if (!label.empty()) {
            Check(label, u"iv.txt", static_cast<int32_t>(i + 1));
        }
    }
    for (const TextScript::JudgeBlock& b : m_group.Judges()) {
        Check(b.label, u"iv.txt", b.line);
    }
}

} // namespace

int CheckCommand(const std::vector<std::string>& args) {
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kCheckUsage, stdout);
        return kOk;
    }
    if (args.size() > 1) {
        std::fputs(kCheckUsage, stderr);
        return kUsage;
    }
    std::string gameDir = args.empty() ? "." : args[0];
    ComPtr<IArchive> archive = OpenScriptArchive(gameDir);
    if (!archive) {
        std::fprintf(stderr, "velmor-script: no script/data or script.saf in '%s'\n",
                     gameDir.c_str());
        return kFailed;
    }
    std::string iv = TextScript::LoadScriptText(archive.Get(), u"iv.txt");
    std::string script = TextScript::LoadScriptText(archive.Get(), u"_start.txt");
    TextScript::ScriptStateGroup group;
    TextScript::CompileScriptTexts(group, iv, u"_start.txt", script);
    LabelChecker checker(group);
    checker.CheckScript();
    checker.CheckTables();
    return checker.Findings() > 0 ? kFailed : kOk;
}

} // namespace velmor::tool
