// What the engine needs of the operating system besides the window: the program's
// folder, the working folder, the environment, folders of its own, the debugger and the
// signals that ask it to end.
// These are free functions rather than Platform operations because the entry point
// and the settings need them before a Platform exists (or without one, in tools and
// tests). Host.cpp implements them for POSIX systems; another system gives its own.
//
// Paths are UTF-8. Any thread may call them, but the working folder is the process's.
#pragma once

#include <string>

namespace velmor {

// The folder of the running program's executable, with a trailing "/". When the system
// does not say, the folder part of `argv0`; "./" when that has none.
std::string ExecutableFolder(const char* argv0);
// The process's working folder, without a trailing "/"; empty when it cannot be told.
std::string WorkingFolder();
// Makes `path` the working folder; false when it cannot be entered (nothing changes).
bool EnterFolder(const std::string& path);
// The value of the environment variable `name`; empty when it is unset.
std::string EnvironmentValue(const char* name);
// Makes the single folder `path` (its parent must exist), open to the user alone; true
// when `path` is a folder afterwards, also when it was one already or another process
// made it meanwhile; false when it cannot be made or is something else.
bool MakeFolder(const std::string& path);
// Whether a debugger is attached to this process.
bool DebuggerAttached();
// Stops in the attached debugger; without one the process would end, so callers ask
// DebuggerAttached first.
void BreakIntoDebugger();

// Takes SIGTERM, SIGINT and SIGHUP (a `kill`, Ctrl+C, the end of the desktop session or of
// the terminal) as a request to end in order: the handler only notes the signal, and the
// game asks QuitSignalled wherever it runs frames or waits, and ends as F12 ends it. Call
// once at the program's start, on the main thread, before SDL starts (so SDL finds the
// signals taken). SIGHUP ignored from the start (`nohup`) stays ignored.
void InstallQuitSignals();
// Whether one of those signals has arrived since the start (or since ClearQuitSignal).
// Once set it stays set: every loop after it ends too. Any thread may ask.
bool QuitSignalled();
// Forgets a signal that arrived: for tests, whose process goes on after raising one.
void ClearQuitSignal();

} // namespace velmor
