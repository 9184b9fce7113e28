/*
 * Answers the interface queries and does the stored-data read that the decoders share.
 */
#include "archive/CCompressedFileBase.h"

namespace velmor {

int32_t CCompressedFileBase::QueryInterface(uint32_t iid, void** out) {
    if (!out) {
        return kQiNoInterface;
    }
    *out = nullptr;
    if (iid == kIidUnknown || iid == kIidCompressedFile) {
        AddRef();
        *out = static_cast<ICompressedFile*>(this);
        return kQiOk;
    }
    // For the raw file interface, it hands out the wrapped raw member with a reference added.
    if (iid == kIidArchiveFile) {
        m_pFile->AddRef();
        *out = m_pFile.Get();
        return kQiOk;
    }
    return kQiNoInterface;
}

bool CCompressedFileBase::ReadStored(uint8_t* buffer, uint64_t count) {
    // Reading nothing needs no seek.
    if (count == 0) {
        return true;
    }
    if (m_pFile->Seek(0, 0) != 0) {
        return false;
    }
    return m_pFile->Read(buffer, count) == count;
}

} // namespace velmor
