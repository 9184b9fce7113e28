// The process around the game: options, folders, settings, devices, and the order in
// which they come up before RunGame and go down after it.
#pragma once

#include "main/CommandLine.h"
#include "misc/Error.h"
#include "sound/SoundParameters.h"

#include <string>
#include <vector>

namespace velmor {

// How the program was started, as the entry point parsed it.
struct AppOptions {
    std::vector<std::string> tokens; // the command line: the executable, then its switches
    std::string gameFolder;          // where the game's data lie (the executable's folder)
    std::string textLog; // "--text-log=FILE": the text log, over the setting; empty: none
};

// Exit codes of the process.
constexpr int kExitOk = 0;
constexpr int kExitError = 1; // a fatal error, a folder that cannot be made, a missing file

// The exception being handled, as the fatal error it is at the application's
// boundary: the engine's own errors (the quit marker among them) as they are, and
// anything else (an allocation that failed, a library's error, an abort that no script
// run took) wrapped with the best message there is. Call only inside a catch block.
ExceptionHandleT CurrentFatalError();

// The application's whole life. Returns the process's exit code.
int RunApplication(const AppOptions& options);

// Brings the devices up, runs the game, takes them down. Returns 0, or 1 when a device
// failed to start. `fatal` is set when the game ended through an error.
int StartDevices(bool& fatal);

struct SettingsRecord;
// How sound starts for these settings and switches: on unless "-S", the output rate of
// `SoundFreq`, the streaming priority and segment length.
SoundParameters SoundParametersFor(const SettingsRecord& settings, const Switches& switches);

// The file whose lock keeps a second instance out, in the user data folder `folder`.
std::string InstanceLockPath(const std::string& folder);

} // namespace velmor
