// A member encoded with the engine's LZSS method (archive/Lzss.h).
#pragma once

#include "archive/CCompressedFileBase.h"

namespace velmor {

class CEggFile : public CCompressedFileBase {
public:
    static ComPtr<ICompressedFile> Create(IArchiveFile* file, int64_t size);
    uint64_t Decompress(void* buffer) override;

private:
    using CCompressedFileBase::CCompressedFileBase;
};

} // namespace velmor
