// Feeds arbitrary bytes to both SAF layouts' index parsing and to everything a game does
// with an opened archive: lookups, listing, decoding members, nested archives, mappings.
#include "archive/ArchiveLoad.h"
#include "archive/CArchive5.h"
#include "archive/CArchive6.h"
#include "lib/Text.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace velmor;

namespace {

const std::string& TempPath() {
    static const std::string path = "/tmp/fuzz_saf_index_" + std::to_string(::getpid()) + ".saf";
    // The seed runs go with every test run: the file goes with the process. Registered
    // once the path exists, so it runs while the path is still there.
    static const bool cleanup = std::atexit([] { std::remove(path.c_str()); }) == 0;
    (void)cleanup;
    return path;
}

void Exercise(IArchive* archive, int depth) {
    static const char16_t* const kPaths[] = {u"a", u"./a", u"A/B", u"dir\\file", u"x:/a", u""};
    for (const char16_t* p : kPaths) {
        archive->Exists(p);
        archive->IsCompressed(p);
    }
    ArchiveEntryList list;
    archive->Enumerate(list);
    int n = 0;
    for (const ArchiveEntryInfo& e : list) {
        if (++n > 32) {
            break;
        }
        uint64_t size = 0;
        LoadedBuffer data(static_cast<uint8_t*>(LoadArchiveFile(archive, e.path, nullptr, &size)));
        if (ComPtr<IMappingFile> map = archive->OpenMapping(e.path)) {
            if (const uint8_t* p = map->Map(0, 0)) {
                volatile uint8_t sink = p[map->GetSize() - 1];
                (void)sink;
            }
        }
        if (depth < 2) {
            if (ComPtr<IArchive> nested = archive->OpenArchive(e.path)) {
                Exercise(nested.Get(), depth + 1);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = std::fopen(TempPath().c_str(), "wb");
    if (!f) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    // Both layouts read the same bytes, whatever the version byte says.
    if (ComPtr<IArchive> a = CArchive5::Open(TempPath(), 0)) {
        Exercise(a.Get(), 0);
    }
    if (ComPtr<IArchive> a = CArchive6::Open(TempPath(), 0)) {
        Exercise(a.Get(), 0);
    }
    ComPtr<IArchive> a = CreateSafArchive(Utf8ToUtf16(TempPath()));
    return 0;
}
