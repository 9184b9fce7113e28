// saf: lists, prints, unpacks and packs the engine's SAF archives.
#include "archive/ArchiveLoad.h"
#include "archive/IArchive.h"
#include "archive/SafExtractor.h"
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

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char* const kHelp =
    "usage: saf list ARCHIVE\n"
    "       saf cat ARCHIVE PATH\n"
    "       saf extract ARCHIVE DIR\n"
    "       saf pack [--layout=5|6] [--zlib|--lzss|--store] [--scramble] DIR ARCHIVE\n"
    "Run 'saf COMMAND --help' for one command.\n";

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
               "absolute member name or one that climbs out with \"..\" is refused whole.\n";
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

int Usage(const std::string& message) {
    std::fprintf(stderr, "saf: %s\n%s", message.c_str(), kHelp);
    return kUsage;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "saf: %s\n", message.c_str());
    return kFailed;
}

// A SAF file, or a folder read as a directory archive.
ComPtr<IArchive> OpenArchiveArg(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    ComPtr<IArchive> archive = S_ISDIR(st.st_mode) ? CreateDirArchive(Utf8ToUtf16(path))
                                                   : CreateSafArchive(Utf8ToUtf16(path));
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
    ComPtr<IArchive> archive = OpenArchiveArg(args[0], error);
    if (!archive) {
        return Fail(error);
    }
    ArchiveEntryList list;
    for (const ArchiveEntryInfo& e : archive->Enumerate(list)) {
        std::printf("%s\t%lld\t%lld\n", Utf16ToUtf8(e.path).c_str(),
                    static_cast<long long>(e.storedSize), static_cast<long long>(e.decodedSize));
    }
    return kOk;
}

int Cat(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Usage("cat takes ARCHIVE and PATH");
    }
    std::string error;
    ComPtr<IArchive> archive = OpenArchiveArg(args[0], error);
    if (!archive) {
        return Fail(error);
    }
    std::u16string path = Utf8ToUtf16(args[1]);
    if (!archive->Exists(path)) {
        return Fail(args[0] + ": " + args[1] + ": no such member");
    }
    uint64_t size = 0;
    LoadedBuffer data(static_cast<uint8_t*>(LoadArchiveFile(archive.Get(), path, nullptr, &size)));
    if (!data) {
        return Fail(args[0] + ": " + args[1] + ": not a file, or corrupt and does not decode");
    }
    if (size > 0 && std::fwrite(data.get(), 1, size, stdout) != size) {
        return Fail(std::string("standard output: ") + std::strerror(errno));
    }
    return std::fflush(stdout) == 0 ? kOk : Fail("standard output: write error");
}

int Extract(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        return Usage("extract takes ARCHIVE and DIR");
    }
    std::string error;
    ComPtr<IArchive> archive = OpenArchiveArg(args[0], error);
    if (!archive) {
        return Fail(error);
    }
    if (!SafExtractor::Extract(archive.Get(), args[1], error)) {
        return Fail(args[0] + ": " + error);
    }
    return kOk;
}

int Pack(const std::vector<std::string>& args) {
    SafPackOptions options;
    std::vector<std::string> paths;
    for (const std::string& a : args) {
        if (a == "--layout=5" || a == "--layout=6") {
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

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        return Usage("no command given");
    }
    std::string command = args[0];
    args.erase(args.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kHelp, stdout);
        return kOk;
    }
    const char* help = CommandHelp(command);
    if (!help) {
        return Usage("unknown command " + command);
    }
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::fputs(help, stdout);
            return kOk;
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
    return Pack(args);
}
