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

// The archives as the engine mounts them, from the game folder or its "../data": the system
// archive "system.saf"; the scripts and sounds from the folders "script/data" and
// "script/sound" when the first holds "_start.txt", otherwise from "script.saf" and
// "sound.saf". The root is the first of the two that holds "system.saf" or the scripts.
GameArchives MountGame(const std::string& gameDir) {
    namespace fs = std::filesystem;
    GameArchives game;
    for (const std::string& root : {gameDir + "/", gameDir + "/../data/"}) {
        const bool system = fs::is_regular_file(root + "system.saf");
        if (fs::exists(root + "script/data/_start.txt")) {
            game.script = CreateDirArchive(Utf8ToUtf16(root + "script/data"));
            game.sound = CreateDirArchive(Utf8ToUtf16(root + "script/sound"));
            game.fromFolders = true;
        } else if (fs::exists(root + "script.saf")) {
            game.script = CreateSafArchive(Utf8ToUtf16(root + "script.saf"));
            game.sound = CreateSafArchive(Utf8ToUtf16(root + "sound.saf"));
        }
        if (system) {
            game.system = CreateSafArchive(Utf8ToUtf16(root + "system.saf"));
            game.hasSystem = true;
        }
        if (game.script || system) {
            game.root = root;
            break;
        }
    }
    return game;
}

bool CompileGame(IArchive* scriptArchive, TextScript::ScriptStateGroup& group) {
    std::string iv = TextScript::LoadScriptText(scriptArchive, u"iv.txt");
    std::string script = TextScript::LoadScriptText(scriptArchive, u"_start.txt");
    TextScript::CompileScriptTexts(group, iv, u"_start.txt", script);
    return true;
}

bool CompileGame(const std::string& gameDir, TextScript::ScriptStateGroup& group) {
    GameArchives game = MountGame(gameDir);
    if (!game.script) {
        std::fprintf(stderr, "velmor-script: no script/data or script.saf in '%s'\n",
                     gameDir.c_str());
        return false;
    }
    return CompileGame(game.script.Get(), group);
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
