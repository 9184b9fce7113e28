// The `velmor` program: picks the platform backend from the options and runs the game.

#include "lib/Text.h"
#include "main/App.h"
#include "platform/FileTraceSink.h"
#include "platform/Host.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/sdl/SdlPlatform.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace velmor;

constexpr int kExitUsage = 2;

#ifndef VELMOR_INSTALLED_GAME
#define VELMOR_INSTALLED_GAME "../share/velmor/sample/"
#endif
#ifndef VELMOR_APP_ID
#define VELMOR_APP_ID "org.velmor.Velmor"
#endif

const char kHelp[] =
    "usage: velmor [OPTIONS] [-A] [-D|-D2] [-M] [-S] [-W] [--SELDRIVER] [@FILE]\n"
    "Plays the game found in the program's folder, else the one installed with it in\n"
    "../share/velmor/sample/ from the program's folder (or --game=DIR).\n"
    "\n"
    "  --game=DIR        the folder that holds system.saf and the other data\n"
    "  --headless        no window and no sound device: a virtual clock and a replay file\n"
    "  --replay=FILE     input for a headless run, one command a line: frames N,\n"
    "                    move X Y, click [X Y], rclick [X Y], press KEY, hold KEY N,\n"
    "                    down KEY, up KEY, type TEXT, wheel N, answer BUTTON,\n"
    "                    menu ID, dialog press ID, dialog set ID VALUE, shot NAME,\n"
    "                    until TEXT [FRAMES], quit (see README.md)\n"
    "  --trace=FILE      write the run's events, one a line\n"
    "  --shots=DIR       where the replay's 'shot NAME' writes NAME.png\n"
    "  --audio=FILE.wav  write a headless run's whole mix, in virtual time, as a 16-bit\n"
    "                    stereo WAV file\n"
    "  --frame-ms=N      virtual milliseconds per headless frame (default 16)\n"
    "  --max-frames=N    end a headless run after N frames (exit code 2)\n"
    "  --speech-service  a headless run speaks through speech-dispatcher too\n"
    "  --text-log=FILE   append each message to FILE as one UTF-8 line\n"
    "  --help            this text\n"
    "\n"
    "  -A  always read the data archives, even beside a script folder\n"
    "  -D  debug level 1 (-D2: level 2)    -M  no vector instructions in the blits\n"
    "  -S  no sound    -W  in a window    --SELDRIVER  choose the display driver\n"
    "  @FILE  read more switches from FILE\n";

struct ProgramOptions {
    AppOptions app;
    bool headless = false;
    std::string replay;
    std::string trace;
    std::string audio;
    HeadlessOptions headlessOptions;
};

bool ParseNumber(const std::string& text, int64_t& out, int64_t min) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size() && out >= min;
}

// Reads the program's own "--name=value" options; returns false on a bad one.
bool ParseOption(const std::string& arg, ProgramOptions& o, bool& help) {
    auto value = [&](const char* name, std::string& out) {
        std::string prefix = std::string("--") + name + "=";
        if (arg.rfind(prefix, 0) != 0) {
            return false;
        }
        out = arg.substr(prefix.size());
        return true;
    };
    std::string v;
    int64_t n = 0;
    if (arg == "--help") {
        help = true;
    } else if (arg == "--headless") {
        o.headless = true;
    } else if (value("game", v)) {
        o.app.gameFolder = v.empty() || v.back() == '/' ? v : v + "/";
    } else if (arg == "--speech-service") {
        o.headlessOptions.speechService = true;
    } else if (value("text-log", v)) {
        if (v.empty()) {
            return false;
        }
        // The game runs in its own folder: a relative name means the caller's.
        o.app.textLog = v[0] == '/' || WorkingFolder().empty() ? v : WorkingFolder() + "/" + v;
    } else if (value("replay", o.replay) || value("trace", o.trace) ||
               value("shots", o.headlessOptions.shotsDir) || value("audio", o.audio)) {
    } else if (value("frame-ms", v)) {
        if (!ParseNumber(v, n, 1) || n > 1000) {
            return false;
        }
        o.headlessOptions.frameMs = static_cast<uint32_t>(n);
    } else if (value("max-frames", v)) {
        if (!ParseNumber(v, n, 0)) {
            return false;
        }
        o.headlessOptions.maxFrames = n;
    } else {
        return arg.rfind("--", 0) == 0 && arg.find('=') == std::string::npos;
    }
    return true;
}

int Usage(const std::string& arg) {
    std::fprintf(stderr, "velmor: bad option '%s' (see --help)\n", arg.c_str());
    return kExitUsage;
}

std::unique_ptr<Platform> MakeHeadless(const ProgramOptions& o, int& exitCode) {
    ReplayScript script;
    if (!o.replay.empty()) {
        std::ifstream file(o.replay, std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "velmor: cannot read the replay file '%s'\n", o.replay.c_str());
            exitCode = kExitError;
            return nullptr;
        }
        std::stringstream text;
        text << file.rdbuf();
        std::string error;
        std::optional<ReplayScript> parsed = ParseReplay(text.str(), error);
        if (!parsed) {
            std::fprintf(stderr, "velmor: %s:%s\n", o.replay.c_str(), error.c_str());
            exitCode = kExitUsage;
            return nullptr;
        }
        script = std::move(*parsed);
    }
    HeadlessOptions options = o.headlessOptions;
    // The game runs in its own folder: a relative shots folder means the caller's.
    if (!options.shotsDir.empty() && options.shotsDir[0] != '/') {
        std::string cwd = WorkingFolder();
        if (!cwd.empty()) {
            options.shotsDir = cwd + "/" + options.shotsDir;
        }
    }
    // Without a replay nothing would ever end the run but --max-frames.
    options.quitAtEnd = !o.replay.empty();
    // Only a shot reads the picture of a run without a window.
    options.drawForShotsOnly = true;
    auto platform = std::make_unique<HeadlessPlatform>(options, std::move(script));
    // Opened now, before the game enters its folder, so a relative name is the caller's.
    if (!o.audio.empty() && !platform->WriteAudioTo(o.audio)) {
        std::fprintf(stderr, "velmor: cannot write the audio file '%s'\n", o.audio.c_str());
        exitCode = kExitError;
        return nullptr;
    }
    return platform;
}

// Whether `folder` holds a game, in either layout the game reads (its data beside it or in
// "../data/").
bool HoldsGame(const std::string& folder) {
    std::error_code error;
    return std::filesystem::is_regular_file(folder + "system.saf", error) ||
           std::filesystem::is_regular_file(folder + "../data/system.saf", error);
}

// The game beside the program (a build folder), else the one installed with it. With
// neither, both places are named and the program's folder is searched as before, so that the
// player is told the data is missing.
std::string DefaultGameFolder(const std::string& programFolder) {
    const std::string installed =
        std::filesystem::path(programFolder + VELMOR_INSTALLED_GAME).lexically_normal().string();
    if (HoldsGame(programFolder)) {
        return programFolder;
    }
    if (HoldsGame(installed)) {
        return installed;
    }
    std::fprintf(stderr,
                 "velmor: no game beside the program ('%s') nor where it is installed ('%s'); "
                 "name its folder with --game=DIR\n",
                 programFolder.c_str(), installed.c_str());
    return programFolder;
}

} // namespace

int main(int argc, char** argv) {
    ProgramOptions o;
    o.app.tokens.push_back(argv[0]);
    bool help = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) == 0 && !ParseOption(arg, o, help)) {
            return Usage(arg);
        }
        o.app.tokens.push_back(arg);
    }
    if (help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (o.app.gameFolder.empty()) {
        o.app.gameFolder = DefaultGameFolder(ExecutableFolder(argv[0]));
    }
    if (!o.audio.empty() && !o.headless) {
        std::fprintf(stderr, "velmor: --audio needs --headless: a run with a window plays "
                             "its sound to the audio device\n");
        return kExitUsage;
    }
    // From here on SIGTERM, SIGINT and SIGHUP end the game in order, with its records and
    // settings written, on either backend; taken before SDL starts, which leaves them then.
    InstallQuitSignals();
    // Made before the platform, so that it goes after it: the platform holds it as a
    // trace sink to the end.
    FileTraceSink traceFile;
    int exitCode = kExitError;
    std::unique_ptr<Platform> platform;
    if (o.headless) {
        platform = MakeHeadless(o, exitCode);
    } else {
        // The window's class is the desktop entry's id, so that the desktop shows its icon;
        // one the environment sets wins.
        setenv("SDL_VIDEO_X11_WMCLASS", VELMOR_APP_ID, 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", VELMOR_APP_ID, 0);
        std::string error;
        platform = MakeSdlPlatform(error);
        if (!platform) {
            std::fprintf(stderr, "velmor: %s\n", error.c_str());
        }
    }
    if (!platform) {
        return exitCode;
    }
    if (!o.trace.empty()) {
        if (!traceFile.Open(o.trace)) {
            std::fprintf(stderr, "velmor: cannot write the trace file '%s'\n", o.trace.c_str());
            return kExitError;
        }
        platform->AddTraceSink(traceFile);
    }
    SetPlatform(platform.get());
    int code = RunApplication(o.app);
    if (platform->ForcedExitCode() >= 0) {
        code = platform->ForcedExitCode();
    }
    platform->Trace("exit", std::to_string(code));
    SetPlatform(nullptr);
    return code;
}
