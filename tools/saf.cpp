// saf: lists, prints, unpacks and packs the engine's SAF archives.
#include "archive/ArchiveLoad.h"
#include "archive/IArchive.h"
#include "archive/SafExtractor.h"
#include "archive/SafIndex.h"
#include "archive/SafWriter.h"
#include "lib/Text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace velmor;

namespace {

// Exit codes: 0 on success, 1 when an archive or file operation fails, 2 when the command line is
// wrong.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kHelp =
    "usage: saf list ARCHIVE\n"
    "       saf cat ARCHIVE PATH\n"
    "       saf extract ARCHIVE DIR\n"
    "       saf pack [--layout=5|6] [--zlib|--lzss|--store] [--scramble] DIR ARCHIVE\n"
    "Run 'saf COMMAND --help' for one command.\n";

// Returns null for any unknown command, which main uses to reject the command before it scans for
// a per-command --help.
const char* CommandHelp(const std::string& command) {
    if (command == "list") {
        return "usage: saf list ARCHIVE\n"
               "One line per file member: path, stored size and decoded size (0 = stored as\n"
               "is), separated by tabs. Paths are joined with \"/\" and written in UTF-8.\n";
    }
    if (command == "cat") {
        return "usage: saf cat ARCHIVE PATH\n"
               "Writes the decoded member to standard output. PATH is looked up as the engine\n"
               "looks it up: \"/\" or \"\\\" separate, letter case does not matter.\n";
    }
    if (command == "extract") {
        return "usage: saf extract ARCHIVE DIR\n"
               "Decodes every member into DIR (created when missing). An archive holding an\n"
               "absolute member name, one that climbs out with \"..\" or a name with a\n"
               "separator in it is refused whole, and nothing is written through a symbolic\n"
               "link inside DIR. A member cut short by the archive's end is an error.\n";
    }
    if (command == "pack") {
        return "usage: saf pack [--layout=5|6] [--zlib|--lzss|--store] [--scramble] DIR ARCHIVE\n"
               "Packs the folder tree DIR into ARCHIVE (names sorted, same input gives the same\n"
               "bytes). --layout: 6 (default) or the older 5 with 20-byte names and zlib only.\n"
               "--zlib (default), --lzss (layout 6) or --store: how members are encoded; a\n"
               "member stays stored when encoding would not make it smaller.\n"
               "--scramble: scramble the index tables.\n";
    }
    return nullptr;
}

// Prints the message and then the whole command summary to standard error.
int Usage(const std::string& message) {
    std::fprintf(stderr, "saf: %s\n%s", message.c_str(), kHelp);
    return kUsage;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "saf: %s\n", message.c_str());
    return kFailed;
}

// Everything written to standard output reached it; a full disk or a closed pipe is a
// failure, never a silent loss of the output.
int Flushed(int result) {
    // fflush pushes out whatever is still buffered, and ferror also catches earlier printf or
    // fputs failures that went unchecked.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        return Fail(std::string("standard output: cannot be written (") + std::strerror(errno) +
                    ")");
    }
    return result;
}

// A SAF file, or with folders set a folder read as a directory archive. Anything else
// is named for what it is rather than opened: a FIFO would block the open.
ComPtr<IArchive> OpenArchiveArg(const std::string& path, bool folders, std::string& error) {
    // stat follows symbolic links, so a link is judged by what it points to.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (S_ISDIR(st.st_mode)) {
        if (!folders) {
            error = "'" + path + "' is a folder, not a SAF archive";
            return nullptr;
        }
        // Only cat passes folders as true; list and extract refuse a folder with the message
        // above.
        return CreateDirArchive(Utf8ToUtf16(path));
    }
    // FIFOs, devices and sockets are turned away here, before fopen could block on them.
    if (!S_ISREG(st.st_mode)) {
        error = "'" + path + "' is not a regular file, not a SAF archive";
        return nullptr;
    }
    // The engine reports an unknown version byte as a diagnostic of its own; here the
    // message below says it.
    unsigned char head[2] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    // The second byte must be 5 or 6, the two layouts pack can write; a file shorter than two
    // bytes or one that cannot be opened counts as unknown.
    bool known = file && std::fread(head, 1, 2, file) == 2 && (head[1] == 5 || head[1] == 6);
    if (file) {
        std::fclose(file);
    }
    // An unknown version never reaches CreateSafArchive, so both cases share the one message.
    ComPtr<IArchive> archive = known ? CreateSafArchive(Utf8ToUtf16(path)) : nullptr;
    if (!archive) {
        error = path + ": not a SAF archive, or its index is corrupt";
    }
    return archive;
}

int List(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Usage("list takes one ARCHIVE");
    }
    std::string error;
    // list reads the SAF index directly, so it takes archive files only.
    ComPtr<IArchive> archive = OpenArchiveArg(args[0], false, error);
    const SafIndex* index = archive ? SafIndexOf(archive.Get()) : nullptr;
    if (!index) {
        return Fail(error);
    }
    // Line by line from the walk: the listing is never held whole.
    index->Walk([&](std::u16string_view path, size_t i) {
        const SafEntry& e = index->Entry(i);
        if (!e.isDir) {
            std::printf("%s\t%lld\t%lld\n", Utf16ToUtf8(path).c_str(),
                        static_cast<long long>(e.storedSize),
                        static_cast<long long>(e.countOrDecoded));
        }
        return !std::ferror(stdout);
    });
    return Flushed(kOk);
}

int Cat(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Usage("cat takes ARCHIVE and PATH");
    }
    std::string error;
    // cat also accepts a folder, read as a directory archive.
    ComPtr<IArchive> archive = OpenArchiveArg(args[0], true, error);
    if (!archive) {
        return Fail(error);
    }
    std::u16string path = Utf8ToUtf16(args[1]);
    // Checked first so that a missing member gets its own message instead of an extractor error.
    if (!archive->Exists(path)) {
        return Fail(args[0] + ": " + args[1] + ": no such member");
    }
    uint64_t size = 0;
    LoadedBuffer data = SafExtractor::LoadMember(archive.Get(), path, size, error);
    if (!data) {
        return Fail(args[0] + ": " + error);
    }
    // A zero-size member writes nothing and still succeeds; a short fwrite count is a failure.
    if (size > 0 && std::fwrite(data.get(), 1, size, stdout) != size) {
        return Fail(std::string("standard output: cannot be written (") + std::strerror(errno) +
                    ")");
    }
    return Flushed(kOk);
}

int Extract(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Usage("extract takes ARCHIVE and DIR");
    }
    std::string error;
    ComPtr<IArchive> archive = OpenArchiveArg(args[0], false, error);
    if (!archive) {
        return Fail(error);
    }
    if (!SafExtractor::Extract(archive.Get(), args[1], error)) {
        return Fail(args[0] + ": " + error);
    }
    return kOk;
}

// Options and paths may be mixed in any order, and a later encoding option overrides an earlier
// one; a lone "-" is not taken as an option, so it counts as a path.
int Pack(const std::vector<std::string>& args) {
    SafPackOptions options;
    std::vector<std::string> paths;
    for (const std::string& a : args) {
        if (a == "--layout=5" || a == "--layout=6") {
            // The last character gives the number, e.g. "--layout=5" gives '5' - '0' = 5.
            options.layout = a.back() - '0';
        } else if (a == "--zlib") {
            options.method = SafPackOptions::Method::Zlib;
        } else if (a == "--lzss") {
            options.method = SafPackOptions::Method::Lzss;
        } else if (a == "--store") {
            options.method = SafPackOptions::Method::Store;
        } else if (a == "--scramble") {
            options.scramble = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option " + a);
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 2) {
        return Usage("pack takes DIR and ARCHIVE");
    }
    // Checked after the whole loop so that the refusal does not depend on the order of --lzss and
    // --layout=5.
    if (options.layout == 5 && options.method == SafPackOptions::Method::Lzss) {
        return Usage("--lzss needs --layout=6: the older layout encodes with zlib only");
    }
    std::string error;
    if (!SafWriter(options).Pack(paths[0], paths[1], error)) {
        return Fail(error);
    }
    return kOk;
}

} // namespace

// Command-level help is handled first; after that, --help or -h anywhere among a known command's
// arguments prints that command's help and takes priority over argument errors.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return Usage("no command given");
    }
    std::string command = args[0];
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kHelp, stdout);
        // Help output goes through Flushed too, so a closed pipe still gives exit code 1.
        return Flushed(kOk);
    }
    const char* help = CommandHelp(command);
    if (!help) {
        return Usage("unknown command " + command);
    }
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(help, stdout);
            return Flushed(kOk);
        }
    }
    if (command == "list") {
        return List(args);
    }
    if (command == "cat") {
        return Cat(args);
    }
    if (command == "extract") {
        return Extract(args);
    }
    // CommandHelp has already rejected unknown commands, so only pack reaches this line.
    return Pack(args);
}
