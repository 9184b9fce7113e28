/*
 * Loads whole archive members into memory and picks the SAF reader for a file on disk. Both
 * loaders open the member through the archive's decoder, take the buffer size from the decoded
 * size, and decode in one call. CreateSafArchive reads only the first two bytes of the file and
 * then hands the path to the reader for that version.
 */
#include "archive/ArchiveLoad.h"

#include "archive/CArchive5.h"
#include "archive/CArchive6.h"
#include "lib/Text.h"
#include "misc/Debug.h"

#include <cstring>

namespace velmor {

void* LoadArchiveFile(IArchive* archive, std::u16string_view path, void* buffer, uint64_t* size) {
    ComPtr<ICompressedFile> file = archive ? archive->OpenCompressedFile(path) : nullptr;
    if (!file) {
        return nullptr;
    }
    uint64_t n = static_cast<uint64_t>(file->GetSize());
    // An empty member still gets one byte, so a successful load never returns null.
    void* out = buffer ? buffer : std::malloc(n ? n : 1);
    if (!out) {
        return nullptr;
    }
    // A decode that comes up short is corrupt data, not a result.
    if (file->Decompress(out) != n) {
        if (!buffer) {
            std::free(out);
        }
        return nullptr;
    }
    if (size) {
        *size = n;
    }
    return out;
}

void* LoadArchiveText(IArchive* archive, std::u16string_view path, void* buffer, uint64_t* size) {
    ComPtr<ICompressedFile> file = archive ? archive->OpenCompressedFile(path) : nullptr;
    if (!file) {
        return nullptr;
    }
    uint64_t n = static_cast<uint64_t>(file->GetSize());
    void* out = buffer ? buffer : std::malloc(n + 1);
    if (!out) {
        return nullptr;
    }
    uint64_t len = file->Decompress(out);
    // A length past the decoded size would put the zero byte outside the buffer, so it is taken as
    // an empty text.
    if (len > n) {
        len = 0;
    }
    static_cast<uint8_t*>(out)[len] = 0;
    if (size) {
        *size = len;
    }
    return out;
}

ComPtr<IArchive> CreateSafArchive(std::u16string_view file) {
    std::string path = Utf16ToUtf8(file);
    HostFile host = HostFile::OpenRead(path);
    uint8_t head[2] = {};
    if (!host.Valid() || !host.ReadFullAt(0, head, 2)) {
        return nullptr;
    }
    // The chosen reader opens the path again by itself, at offset 0.
    host.Close();
    // The version byte alone selects the layout; the flags take no part.
    if (head[1] == 5) {
        return CArchive5::Open(path, 0);
    }
    if (head[1] == 6) {
        return CArchive6::Open(path, 0);
    }
    // Bad data is reported, never an abort of the game.
    DebugPrint(u"archive(1792): %s\n", u"未対応のSAF形式");
    return nullptr;
}

} // namespace velmor
