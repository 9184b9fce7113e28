// One opened raw member: a window [base, base + size) of a host file, read through a
// file descriptor of its own so that members never share a position.
#pragma once

#include "archive/HostFile.h"
#include "archive/IArchive.h"

namespace velmor {

class CArchiveFile : public CComImpl<IArchiveFile> {
public:
    // The member's size is cut to what the host file holds past base, so that a corrupt
    // index can neither promise bytes that do not exist nor size an allocation by them.
    static ComPtr<IArchiveFile> Create(IArchive* owner, std::u16string_view name, HostFile host,
                                       int64_t base, int64_t size);

    int32_t QueryInterface(uint32_t iid, void** out) override;
    int64_t GetSize() override { return m_nSize; }
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return m_nPos; }
    uint64_t Read(void* buffer, uint64_t count) override;
    ComPtr<IArchiveFile> Clone() override;
    int GetHandle() override { return m_hFile.Fd(); }
    int64_t GetFilePosition() override { return m_nBase + m_nPos; }

private:
    CArchiveFile(IArchive* owner, std::u16string_view name, HostFile host, int64_t base,
                 int64_t size);

    ComPtr<IArchive> m_pArchive;
    std::u16string m_strName;
    HostFile m_hFile;
    int64_t m_nBase;
    int64_t m_nSize;
    int64_t m_nPos = 0;
};

} // namespace velmor
