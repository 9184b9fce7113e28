/*
 * Adapts an archive's raw members to the stream reader interface. Open replaces any open member
 * with the one named, and Read, Seek, Tell and GetSize forward to it, or give 0 or -1 while none
 * is open.
 */
#include "archive/CStreamArchiveReader.h"

namespace velmor {

ComPtr<IStreamReader> CStreamArchiveReader::Create(IArchive* archive) {
    if (!archive) {
        return nullptr;
    }
    // The reader keeps its own reference from Clone, so the caller may release the archive
    // afterwards.
    return ComPtr<IStreamReader>::Adopt(new CStreamArchiveReader(archive->Clone()));
}

ComPtr<IStreamReader> CreateStreamArchiveReader(IArchive* archive) {
    return CStreamArchiveReader::Create(archive);
}

int32_t CStreamArchiveReader::QueryInterface(uint32_t iid, void** out) {
    if (!out) {
        return kQiNoInterface;
    }
    *out = nullptr;
    if (iid != kIidUnknown) {
        return kQiNoInterface;
    }
    AddRef();
    *out = static_cast<IUnknownLike*>(this);
    return kQiOk;
}

int32_t CStreamArchiveReader::Open(std::u16string_view path) {
    Close();
    m_pFile = m_pArchive->OpenFile(path);
    return m_pFile ? 1 : 0;
}

int32_t CStreamArchiveReader::Close() {
    m_pFile.Reset();
    return 1;
}

int32_t CStreamArchiveReader::Read(void* buffer, int32_t bytes) {
    // A read at or past the member's end gives 0 without calling the member.
    if (!m_pFile || bytes <= 0 || m_pFile->Tell() >= m_pFile->GetSize()) {
        return 0;
    }
    return static_cast<int32_t>(m_pFile->Read(buffer, static_cast<uint64_t>(bytes)));
}

int32_t CStreamArchiveReader::Seek(int32_t offset, int origin) {
    return m_pFile ? static_cast<int32_t>(m_pFile->Seek(offset, origin)) : -1;
}

int32_t CStreamArchiveReader::Tell() {
    return m_pFile ? static_cast<int32_t>(m_pFile->Tell()) : -1;
}

int64_t CStreamArchiveReader::GetSize() {
    return m_pFile ? m_pFile->GetSize() : 0;
}

} // namespace velmor
