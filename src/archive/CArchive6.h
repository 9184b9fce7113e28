// The newer SAF layout (version 6): an 8-byte header (flags, version, 16-bit entry count,
// name table size), 16-byte entries and a separate table of zero-terminated CP932 names.
// Flags bit 0: the entry and name tables are scrambled (archive/SafScramble.h); bit 1:
// encoded members use LZSS, else zlib.
#pragma once

#include "archive/SafIndex.h"

namespace velmor {

// Everything but the host file: the index and the operations that only read it.
class CArchive6Base : public CComImpl<IArchive> {
public:
    int32_t QueryInterface(uint32_t iid, void** out) override;
    bool Exists(std::u16string_view path) override { return m_index.Lookup(path) >= 0; }
    ComPtr<IMappingFile> OpenMapping(std::u16string_view path) override;
    ArchiveEntryList& Enumerate(ArchiveEntryList& list) override;
    ComPtr<IArchive> Clone() override { return ComPtr<IArchive>::Share(this); }
    bool IsCompressed(std::u16string_view path) override;
    ComPtr<ICompressedFile> OpenCompressedFile(std::u16string_view path) override;

    uint8_t Flags() const { return m_index.Flags(); }
    const SafIndex& Index() const { return m_index; }

protected:
    explicit CArchive6Base(SafIndex index) : m_index(std::move(index)) {}

    SafIndex m_index;
};

class CArchive6 : public CArchive6Base {
public:
    // Opens the archive that starts at start inside the host file (0 for a file of its
    // own); no version byte is checked, as for a nested archive.
    static ComPtr<IArchive> Open(const std::string& hostPath, uint32_t start);

    ComPtr<IArchiveFile> OpenFile(std::u16string_view path) override;
    ComPtr<IArchive> OpenArchive(std::u16string_view path) override;

    const std::string& HostPath() const { return m_strPath; }
    uint32_t Start() const { return m_nStart; }

private:
    CArchive6(SafIndex index, std::string hostPath, uint32_t start)
        : CArchive6Base(std::move(index)), m_strPath(std::move(hostPath)), m_nStart(start) {}

    std::string m_strPath;
    uint32_t m_nStart;
};

} // namespace velmor
