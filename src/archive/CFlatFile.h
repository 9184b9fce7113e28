// A member stored as is: decoding is one read.
#pragma once

#include "archive/CCompressedFileBase.h"

namespace velmor {

class CFlatFile : public CCompressedFileBase {
public:
    static ComPtr<ICompressedFile> Create(IArchiveFile* file, int64_t size);
    uint64_t Decompress(void* buffer) override;

private:
    using CCompressedFileBase::CCompressedFileBase;
};

} // namespace velmor
