/*
 * Reads version 5 archives. Open reads the index from the host file at a start offset and keeps
 * only the index, the host path and that offset. Every operation looks up the index; member files,
 * nested archives and decoders are built from the index entry and the host path, so the archive
 * holds no open file between calls.
 */
#include "archive/CArchive5.h"

#include "archive/CMappingFile.h"

namespace velmor {

ComPtr<IArchive> CArchive5::Open(const std::string& hostPath, uint32_t start) {
    if (!HostPathExists(hostPath)) {
        return nullptr;
    }
    HostFile host = HostFile::OpenRead(hostPath);
    if (!host.Valid()) {
        return nullptr;
    }
    std::optional<SafIndex> index = SafIndex::Read(host, start, 5);
    if (!index) {
        return nullptr;
    }
    return ComPtr<IArchive>::Adopt(new CArchive5(std::move(*index), hostPath, start));
}

int32_t CArchive5::QueryInterface(uint32_t iid, void** out) {
    if (!out) {
        return kQiNoInterface;
    }
    *out = nullptr;
    // Only the base and archive interfaces are answered; for any other, out stays null.
    if (iid != kIidUnknown && iid != kIidArchive) {
        return kQiNoInterface;
    }
    AddRef();
    *out = static_cast<IArchive*>(this);
    return kQiOk;
}

ComPtr<IArchiveFile> CArchive5::OpenFile(std::u16string_view path) {
    int i = m_index.Lookup(path);
    if (i < 0) {
        return nullptr;
    }
    return OpenSafMember(this, path, m_strPath, m_nStart, m_index.Entry(i));
}

ComPtr<IMappingFile> CArchive5::OpenMapping(std::u16string_view path) {
    ComPtr<IArchiveFile> file = OpenFile(path);
    return file ? CMappingFile::Create(file.Get()) : nullptr;
}

ComPtr<IArchive> CArchive5::OpenArchive(std::u16string_view path) {
    int i = m_index.Lookup(path);
    // A nested archive lies inside the same host file, at its member's data offset; a directory
    // entry has no data to open.
    if (i < 0 || m_index.Entry(i).isDir) {
        return nullptr;
    }
    return Open(m_strPath, SafIndex::DataOffset(m_nStart, m_index.Entry(i)));
}

ArchiveEntryList& CArchive5::Enumerate(ArchiveEntryList& list) {
    list.clear();
    m_index.Enumerate(list);
    return list;
}

bool CArchive5::IsCompressed(std::u16string_view path) {
    int i = m_index.Lookup(path);
    // A non-zero count in the entry marks an encoded member.
    return i >= 0 && m_index.Entry(i).countOrDecoded != 0;
}

ComPtr<ICompressedFile> CArchive5::OpenCompressedFile(std::u16string_view path) {
    int i = m_index.Lookup(path);
    if (i < 0) {
        return nullptr;
    }
    ComPtr<IArchiveFile> file = OpenFile(path);
    // This layout always decodes with zlib (false), and the decoded size is the entry's count.
    return MakeSafDecoder(file.Get(), m_index.Entry(i).countOrDecoded, false);
}

} // namespace velmor
