// Feeds bytes as the picture "p.jpg" of a folder archive through LoadPicture: it must
// load or raise its error, never crash or read outside the data.
#include "archive/CDirArchive.h"
#include "dxdraw/PictureLoader.h"
#include "lib/Text.h"
#include "misc/Error.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

velmor::IArchive* Folder(std::string& file) {
    static std::string dir;
    static velmor::ComPtr<velmor::IArchive> archive;
    if (!archive) {
        char pattern[] = "/tmp/velmor-fuzz-pic-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::abort();
        }
        dir = pattern;
        archive = velmor::CDirArchive::Create(velmor::Utf8ToUtf16(dir));
    }
    file = dir + "/p.jpg";
    return archive.Get();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file;
    velmor::IArchive* archive = Folder(file);
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size) {
        std::abort();
    }
    std::fclose(f);
    try {
        if (velmor::DxDraw::DxSurface32* s = velmor::DxDraw::LoadPicture(archive, u"p", 0)) {
            s->Release();
        }
    } catch (const velmor::ExceptionHandleT&) {
    }
    return 0;
}
