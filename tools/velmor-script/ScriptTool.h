// The scenario writers' tool: compiles scripts and "iv.txt" from disk and prints what
// the engine makes of them, runs a script without pictures or sound, and checks a
// game folder's labels.
#pragma once

#include "archive/IArchive.h"
#include "misc/Error.h"
#include "textscript/JumpTables.h"
#include "textscript/ScriptStateGroup.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::tool {

// Exit codes.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

std::optional<std::string> ReadWholeFile(const std::string& path);
// The last component of a path, as the engine names scripts.
std::u16string ScriptNameOf(const std::string& path);
// UTF-8 with "\" as "\\", a tab as "\t" and a line break as "\n".
std::string Escape(std::u16string_view text);
// Writes "NAME(LINE): MESSAGE" of an error the engine raised to standard error.
void PrintError(const ExceptionHandleT& e);

// The game's own command kinds the tools follow; the flow commands have theirs in
// TextScript::kind.
// The line a command stands on, as an editor numbers it: the compiler gives a command the
// reader's line after the command's line end, one further.
inline int32_t SourceLine(const TextScript::ScriptStateNode& node) {
    return node.Line() > 1 ? node.Line() - 1 : 1;
}

namespace game_kind {
constexpr uint8_t kChoice = 10;      // .SEL
constexpr uint8_t kRouteSelect = 26; // .SSL
constexpr uint8_t kFirstEnding = 27; // .END, then .END1 and .END2
constexpr uint8_t kLastEnding = 29;
} // namespace game_kind

// The archives of a game folder, as the engine mounts them (see MountGame); a member that
// could not be opened is null. `hasSystem` tells whether "system.saf" is there at all.
struct GameArchives {
    std::string root; // the folder the archives were found in, ending in "/"
    ComPtr<IArchive> system;
    ComPtr<IArchive> script;
    ComPtr<IArchive> sound;
    bool hasSystem = false;
    bool fromFolders = false; // the scripts and sounds come from "script/data" and "script/sound"
};
GameArchives MountGame(const std::string& gameDir);
// Compiles iv.txt and _start.txt of the script archive into `group`.
bool CompileGame(IArchive* scriptArchive, TextScript::ScriptStateGroup& group);
// Compiles iv.txt and _start.txt of the game in `gameDir` (from script/data, else
// script.saf, under it or under its "../data") into `group`; false, having said why, when
// neither is there. Compile errors are raised.
bool CompileGame(const std::string& gameDir, TextScript::ScriptStateGroup& group);
// The game folder a command names: "--game=DIR" or its first argument that is no option;
// "." without either.
std::string GameFolderArgument(const std::vector<std::string>& args);

// The number `.IVG`'s operand names; none when a variable holds it.
std::optional<int32_t> JudgeNumber(std::u16string_view operand);
// One way a judge can go: judge block `block`, or, with `block` null, the jump table's entry
// `entry`; `label` is where it leads.
using JudgeWayVisitor = std::function<void(const TextScript::JudgeBlock* block, int32_t entry,
                                           std::u16string_view label)>;
// Visits the ways judge number `number` can go, in the order the game tries them: each
// judge block numbered so, up to one without conditions (which always holds), then the jump
// table's entry (a negative number counts from the end). Without a number, every block and
// every entry.
void ForEachJudgeWay(const TextScript::ScriptStateGroup& group, std::optional<int32_t> number,
                     const JudgeWayVisitor& visit);

int DumpCommand(const std::vector<std::string>& args);
int DumpIvCommand(const std::vector<std::string>& args);
int RunCommand(const std::vector<std::string>& args);
int CheckCommand(const std::vector<std::string>& args);
int RoutesCommand(const std::vector<std::string>& args);

} // namespace velmor::tool
