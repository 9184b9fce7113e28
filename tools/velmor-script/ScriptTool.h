// The scenario writers' tool: compiles scripts and "iv.txt" from disk and prints what
// the engine makes of them, runs a script without pictures or sound, and checks a
// game folder's labels.
#pragma once

#include "misc/Error.h"
#include "textscript/ScriptStateGroup.h"

#include <optional>
#include <string>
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

// Compiles iv.txt and _start.txt of the game in `gameDir` (from script/data, else
// script.saf, under it or under its "../data") into `group`; false, having said why, when
// neither is there. Compile errors are raised.
bool CompileGame(const std::string& gameDir, TextScript::ScriptStateGroup& group);
// The game folder a command names: "--game=DIR" or its first argument that is no option;
// "." without either.
std::string GameFolderArgument(const std::vector<std::string>& args);

int DumpCommand(const std::vector<std::string>& args);
int DumpIvCommand(const std::vector<std::string>& args);
int RunCommand(const std::vector<std::string>& args);
int CheckCommand(const std::vector<std::string>& args);
int RoutesCommand(const std::vector<std::string>& args);

} // namespace velmor::tool
