// Feeds bytes as the picture "p" + extension of a folder archive through LoadPicture:
// it must load or raise its error, never crash or read outside the data. One target
// per format includes this with its extension.
#pragma once

#include "archive/CDirArchive.h"
#include "dxdraw/PictureLoader.h"
#include "lib/Text.h"
#include "misc/Error.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace velmor::fuzz {

inline IArchive* PictureFolder(std::string& dir) {
    static std::string folder;
    static ComPtr<IArchive> archive;
    if (!archive) {
        char pattern[] = "/tmp/velmor-fuzz-pic-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::abort();
        }
        folder = pattern;
        archive = CDirArchive::Create(Utf8ToUtf16(folder));
        // The seed runs go with every test run: the folder goes with the process.
        std::atexit([] {
            for (const char* name : {"/p.jpg", "/p.tif", "/p.png", "/p.bmp"}) {
                std::remove((folder + name).c_str());
            }
            std::remove(folder.c_str());
        });
    }
    dir = folder;
    return archive.Get();
}

inline int FuzzPicture(const uint8_t* data, size_t size, const char* extension) {
    std::string dir;
    IArchive* archive = PictureFolder(dir);
    std::string file = dir + "/p" + extension;
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size) {
        std::abort();
    }
    std::fclose(f);
    try {
        DxDraw::LoadPicture(archive, u"p", 0); // the surface, if any, goes at once
    } catch (const ExceptionHandleT&) {
    }
    return 0;
}

} // namespace velmor::fuzz
