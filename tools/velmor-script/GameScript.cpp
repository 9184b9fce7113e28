// What the tools that read a whole game share: its scripts compiled from its folder, and
// the ways a judge (`.IVG`, a route button) can go.
#include "ScriptTool.h"

#include "archive/IArchive.h"
#include "lib/Text.h"
#include "textscript/ScriptHost.h"
#include "textscript/VariableStore.h"

#include <cstdio>
#include <filesystem>

namespace velmor::tool {

// The script archive as the engine mounts it: the folder when it holds "_start.txt",
// otherwise "script.saf".
bool CompileGame(const std::string& gameDir, TextScript::ScriptStateGroup& group) {
    namespace fs = std::filesystem;
    ComPtr<IArchive> archive;
    for (const std::string& root : {gameDir + "/", gameDir + "/../data/"}) {
        if (fs::exists(root + "script/data/_start.txt")) {
            archive = CreateDirArchive(Utf8ToUtf16(root + "script/data"));
        } else if (fs::exists(root + "script.saf")) {
            archive = CreateSafArchive(Utf8ToUtf16(root + "script.saf"));
        }
        if (archive) {
            break;
        }
    }
    if (!archive) {
        std::fprintf(stderr, "velmor-script: no script/data or script.saf in '%s'\n",
                     gameDir.c_str());
        return false;
    }
    std::string iv = TextScript::LoadScriptText(archive.Get(), u"iv.txt");
    std::string script = TextScript::LoadScriptText(archive.Get(), u"_start.txt");
    TextScript::CompileScriptTexts(group, iv, u"_start.txt", script);
    return true;
}

std::string GameFolderArgument(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg.rfind("--game=", 0) == 0) {
            return arg.substr(7);
        }
        if (arg.rfind("--", 0) != 0) {
            return arg;
        }
    }
    return ".";
}

std::optional<int32_t> JudgeNumber(std::u16string_view operand) {
    if (operand.empty() || operand[0] < u'0' || operand[0] > u'9') {
        return std::nullopt;
    }
    return TextScript::EvaluateOperand(operand, 0);
}

void ForEachJudgeWay(const TextScript::ScriptStateGroup& group, std::optional<int32_t> number,
                     const JudgeWayVisitor& visit) {
    for (const TextScript::JudgeBlock& b : group.Judges()) {
        if (!number || b.number == *number) {
            visit(&b, 0, b.label);
            if (number && b.count == 0) {
                return;
            }
        }
    }
    const auto entries = static_cast<int32_t>(group.Jumps().size());
    for (int32_t e = 0; e < entries; ++e) {
        if (!number || e == *number || e - entries == *number) {
            visit(nullptr, e, group.Jumps()[static_cast<size_t>(e)].label);
        }
    }
}

} // namespace velmor::tool
