// The older SAF layout (version 5): a 4-byte header (flags, version, 16-bit entry count)
// and 32-byte entries with 20-byte CP932 names padded with spaces, bit 7 of the first
// name byte marking a directory. Flags bit 0: the entry table is scrambled
// (archive/SafScramble.h). Encoded members are always zlib.
#pragma once

#include "archive/SafIndex.h"

namespace velmor {

class CArchive5 : public CComImpl<IArchive> {
public:
    // Opens the archive that starts at start inside the host file (0 for a file of its
    // own); no version byte is checked, as for a nested archive.
    static ComPtr<IArchive> Open(const std::string& hostPath, uint32_t start);

    int32_t QueryInterface(uint32_t iid, void** out) override;
    bool Exists(std::u16string_view path) override { return m_index.Lookup(path) >= 0; }
    ComPtr<IArchiveFile> OpenFile(std::u16string_view path) override;
    ComPtr<IMappingFile> OpenMapping(std::u16string_view path) override;
    ComPtr<IArchive> OpenArchive(std::u16string_view path) override;
    ArchiveEntryList& Enumerate(ArchiveEntryList& list) override;
    ComPtr<IArchive> Clone() override { return ComPtr<IArchive>::Share(this); }
    bool IsCompressed(std::u16string_view path) override;
    ComPtr<ICompressedFile> OpenCompressedFile(std::u16string_view path) override;

    uint8_t Flags() const { return m_index.Flags(); }
    const SafIndex& Index() const { return m_index; }
    const std::string& HostPath() const { return m_strPath; }
    uint32_t Start() const { return m_nStart; }

private:
    CArchive5(SafIndex index, std::string hostPath, uint32_t start)
        : m_index(std::move(index)), m_strPath(std::move(hostPath)), m_nStart(start) {}

    SafIndex m_index;
    std::string m_strPath;
    uint32_t m_nStart;
};

} // namespace velmor
