// A member holding a zlib stream (header, deflate data, Adler-32 trailer). Members below
// 128 KiB of stored data are inflated in one call from one read; larger ones stream
// through a fixed 128 KiB input buffer into the caller's buffer in 32 KiB output windows,
// so the temporary memory stays bounded whatever the member's size.
#pragma once

#include "archive/CCompressedFileBase.h"

namespace velmor {

class CZipFile : public CCompressedFileBase {
public:
    static constexpr int64_t kOneCallLimit = 0x20000;
    static constexpr size_t kInputChunk = 0x20000;
    static constexpr size_t kOutputWindow = 0x8000;

    // oneCallLimit: stored sizes below it take the one-call path (tests and the fuzz
    // target lower it to reach the piecewise path with small data).
    static ComPtr<ICompressedFile> Create(IArchiveFile* file, int64_t size,
                                          int64_t oneCallLimit = kOneCallLimit);
    // The decoded size on success (fewer bytes when the stream ends early but whole),
    // 0 when the stream is corrupt or cut short.
    uint64_t Decompress(void* buffer) override;

private:
    CZipFile(IArchiveFile* file, int64_t size, int64_t oneCallLimit)
        : CCompressedFileBase(file, size), m_nOneCallLimit(oneCallLimit) {}
    uint64_t InflateOneCall(uint8_t* out, uint64_t stored);
    uint64_t InflatePieces(uint8_t* out);

    int64_t m_nOneCallLimit;
};

} // namespace velmor
