// What the three decoders share: the wrapped raw member (a reference of their own) and
// the decoded size fixed at construction. A decoder keeps no state between calls: each
// Decompress seeks the member to 0 and decodes everything again.
#pragma once

#include "archive/IArchive.h"

namespace velmor {

class CCompressedFileBase : public CComImpl<ICompressedFile> {
public:
    int32_t QueryInterface(uint32_t iid, void** out) override;
    int64_t GetSize() override { return m_nSize; }
    int64_t GetCompressedSize() override { return m_pFile->GetSize(); }

protected:
    CCompressedFileBase(IArchiveFile* file, int64_t size)
        : m_pFile(ComPtr<IArchiveFile>::Share(file)), m_nSize(size) {}
    // Reads the whole stored member from position 0; false on a short read.
    bool ReadStored(uint8_t* buffer, uint64_t count);

    ComPtr<IArchiveFile> m_pFile;
    int64_t m_nSize;
};

} // namespace velmor
