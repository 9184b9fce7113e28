// A zlib member with arbitrary stored bytes and decoded size, through the one-call path
// and the piecewise path (reached with small data by lowering the one-call limit).
#include "archive/CZipFile.h"
#include "archive/IArchive.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velmor;

namespace {

const std::string& TempDir() {
    static const std::string dir = [] {
        std::string d = "/tmp/fuzz_zlib_member_" + std::to_string(::getpid());
        std::string cmd = "mkdir -p " + d;
        if (std::system(cmd.c_str()) != 0) {
            std::abort();
        }
        return d;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    // Byte 0 picks the path (and how small the pieces are), bytes 1-3 the decoded size.
    int64_t limit = (data[0] & 1) ? CZipFile::kOneCallLimit : (data[0] >> 1);
    int64_t decoded = data[1] | int64_t(data[2]) << 8 | int64_t(data[3] & 0x0F) << 16;
    std::string file = TempDir() + "/m.z";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        return 0;
    }
    std::fwrite(data + 4, 1, size - 4, f);
    std::fclose(f);
    ComPtr<IArchive> dir =
        CreateDirArchive(u"" + std::u16string(TempDir().begin(), TempDir().end()));
    ComPtr<IArchiveFile> member = dir ? dir->OpenFile(u"m.z") : nullptr;
    if (!member) {
        return 0;
    }
    ComPtr<ICompressedFile> zip = CZipFile::Create(member.Get(), decoded, limit);
    std::vector<uint8_t> out(static_cast<size_t>(decoded) + 1, 0xA5);
    uint64_t got = zip->Decompress(out.data());
    if (got > static_cast<uint64_t>(decoded) || out[static_cast<size_t>(decoded)] != 0xA5) {
        std::abort();
    }
    return 0;
}
