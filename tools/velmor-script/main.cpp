/*
 * Holds the helpers the commands share (reading a file whole, naming a script by its path,
 * escaping text for tab-separated output, printing an engine error) and the program's entry point.
 * main takes the first argument as the command name and hands the rest to Dispatch, which calls
 * the matching command and turns an engine error into a printed message and exit code 1. Whatever
 * the command returned, standard output is then flushed and checked, and a failed write turns the
 * exit code into 1.
 */
#include "ScriptTool.h"

#include "lib/Text.h"
#include "misc/Error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace velmor::tool {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    // Binary mode passes line endings to the compiler as stored; a file that cannot be opened
    // gives no value, while an empty file gives an empty string.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::u16string ScriptNameOf(const std::string& path) {
    // Either separator counts, so "data\a.txt" and "data/a.txt" both give "a.txt"; a path without
    // one is the name itself.
    size_t slash = path.find_last_of("/\\");
    return Utf8ToUtf16(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string Escape(std::u16string_view text) {
    std::string out;
    // Works on the UTF-8 bytes: multibyte sequences never contain these ASCII bytes, so they pass
    // unchanged, and a tab inside a name cannot split a VAR line's fields.
    for (char c : Utf16ToUtf8(text)) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void PrintError(const ExceptionHandleT& e) {
    std::fprintf(stderr, "%s(%d): %s\n", Utf16ToUtf8(e.Source()).c_str(), e.Line(),
                 Utf16ToUtf8(e.Message()).c_str());
}

} // namespace velmor::tool

namespace {

const char* const kUsageText =
    "usage: velmor-script COMMAND [ARGS]\n"
    "  dump FILE                       print the compiled nodes of a script\n"
    "  dump-iv FILE                    print the jump table and judge blocks of iv.txt\n"
    "  run FILE [--iv=FILE] [--start-page=N] [--max-steps=N]\n"
    "                                  run a script without pictures or sound\n"
    "  check [--game=GAMEDIR]          report undefined or misplaced labels and loops\n"
    "                                  that no page wait stops; in a whole game folder\n"
    "                                  also missing or broken pictures, cells, sounds\n"
    "                                  and config.xml entries\n"
    "  routes [GAMEDIR] [--format=dot] the story as a graph of labels, choices, route\n"
    "                                  buttons and endings, and what no path reaches\n"
    "Each command takes --help.\n";

int Dispatch(const std::string& command, const std::vector<std::string>& args) {
    using namespace velmor::tool;
    // Any command's uncaught engine error ends here as "NAME(LINE): MESSAGE" and exit code 1.
    try {
        if (command == "dump") {
            return DumpCommand(args);
        }
        if (command == "dump-iv") {
            return DumpIvCommand(args);
        }
        if (command == "run") {
            return RunCommand(args);
        }
        if (command == "check") {
            return CheckCommand(args);
        }
        if (command == "routes") {
            return RoutesCommand(args);
        }
    } catch (const velmor::ExceptionHandleT& e) {
        PrintError(e);
        return kFailed;
    }
    std::fprintf(stderr, "velmor-script: unknown command '%s'\n%s", command.c_str(), kUsageText);
    return kUsage;
}

// Output that did not reach its file (a full disk, a closed pipe) is no result: the
// buffered rest is written now and any failure on the way ends with an error.
bool OutputWritten() {
    bool flushed = std::fflush(stdout) == 0;
    // Saved at once, since ferror and fprintf may change errno before it is reported.
    int error = errno;
    if (flushed && !std::ferror(stdout)) {
        return true;
    }
    std::fprintf(stderr, "velmor-script: cannot write the output: %s\n",
                 flushed ? "a write failed" : std::strerror(error));
    return false;
}

} // namespace

int main(int argc, char** argv) {
    using namespace velmor::tool;
    std::vector<std::string> args(argv + 1, argv + argc);
    int code = kOk;
    // A bare call is a usage error, printed to standard error with code 2; an explicit --help
    // prints to standard output with code 0.
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::fputs(kUsageText, args.empty() ? stderr : stdout);
        code = args.empty() ? kUsage : kOk;
    } else {
        std::string command = args[0];
        args.erase(args.begin());
        code = Dispatch(command, args);
    }
    if (!OutputWritten()) {
        return kFailed;
    }
    return code;
}
