/*
 * Reads version 6 archives. The base class answers from the index alone; the subclass also keeps
 * the host path and start offset, which it needs to open members and nested archives. OpenMapping
 * and OpenCompressedFile reach the member through the virtual OpenFile, so the subclass decides
 * how a member is opened.
 */
#include "archive/CArchive6.h"

#include "archive/CMappingFile.h"

namespace velmor {

int32_t CArchive6Base::QueryInterface(uint32_t iid, void** out) {
    if (!out) {
        return kQiNoInterface;
    }
    *out = nullptr;
    if (iid != kIidUnknown && iid != kIidArchive) {
        return kQiNoInterface;
    }
    AddRef();
    *out = static_cast<IArchive*>(this);
    return kQiOk;
}

ComPtr<IMappingFile> CArchive6Base::OpenMapping(std::u16string_view path) {
    ComPtr<IArchiveFile> file = OpenFile(path);
    // The mapping wraps the raw member as stored, not its decoded data.
    return file ? CMappingFile::Create(file.Get()) : nullptr;
}

ArchiveEntryList& CArchive6Base::Enumerate(ArchiveEntryList& list) {
    list.clear();
    m_index.Enumerate(list);
    return list;
}

bool CArchive6Base::IsCompressed(std::u16string_view path) {
    int i = m_index.Lookup(path);
    return i >= 0 && m_index.Entry(i).countOrDecoded != 0;
}

ComPtr<ICompressedFile> CArchive6Base::OpenCompressedFile(std::u16string_view path) {
    int i = m_index.Lookup(path);
    if (i < 0) {
        return nullptr;
    }
    ComPtr<IArchiveFile> file = OpenFile(path);
    // Flags bit 1 chooses LZSS over zlib for every encoded member of the archive.
    bool lzss = (m_index.Flags() & 2) != 0;
    return MakeSafDecoder(file.Get(), m_index.Entry(i).countOrDecoded, lzss);
}

ComPtr<IArchive> CArchive6::Open(const std::string& hostPath, uint32_t start) {
    if (!HostPathExists(hostPath)) {
        return nullptr;
    }
    HostFile host = HostFile::OpenRead(hostPath);
    if (!host.Valid()) {
        return nullptr;
    }
    std::optional<SafIndex> index = SafIndex::Read(host, start, 6);
    if (!index) {
        return nullptr;
    }
    return ComPtr<IArchive>::Adopt(new CArchive6(std::move(*index), hostPath, start));
}

ComPtr<IArchiveFile> CArchive6::OpenFile(std::u16string_view path) {
    int i = m_index.Lookup(path);
    if (i < 0) {
        return nullptr;
    }
    return OpenSafMember(this, path, m_strPath, m_nStart, m_index.Entry(i));
}

ComPtr<IArchive> CArchive6::OpenArchive(std::u16string_view path) {
    int i = m_index.Lookup(path);
    if (i < 0 || m_index.Entry(i).isDir) {
        return nullptr;
    }
    // The nested archive is also read as version 6, starting at the member's data offset in the
    // same host file.
    return Open(m_strPath, SafIndex::DataOffset(m_nStart, m_index.Entry(i)));
}

} // namespace velmor
