/*
 * Presents a raw archive member as a window of a host file with a position of its own. Create
 * limits the window to the host's real size. Seek and Read keep the position inside the window and
 * read at base plus position. Clone reopens the member through the owning archive, which the file
 * keeps a reference to, and carries the position over.
 */
#include "archive/CArchiveFile.h"

#include <algorithm>

namespace velmor {

CArchiveFile::CArchiveFile(IArchive* owner, std::u16string_view name, HostFile host, int64_t base,
                           int64_t size)
    : m_pArchive(ComPtr<IArchive>::Share(owner)), m_strName(name), m_hFile(std::move(host)),
      m_nBase(base), m_nSize(size) {}

ComPtr<IArchiveFile> CArchiveFile::Create(IArchive* owner, std::u16string_view name, HostFile host,
                                          int64_t base, int64_t size) {
    if (!host.Valid() || base < 0 || size < 0) {
        return nullptr;
    }
    int64_t hostSize = host.Size();
    // Example: a host of 100 bytes, with base 80 and size 50, gives a member of 20 bytes; a base
    // at or past the end gives 0.
    int64_t available = hostSize > base ? hostSize - base : 0;
    size = std::min(size, available);
    return ComPtr<IArchiveFile>::Adopt(new CArchiveFile(owner, name, std::move(host), base, size));
}

int32_t CArchiveFile::QueryInterface(uint32_t iid, void** out) {
    if (!out) {
        return kQiNoInterface;
    }
    *out = nullptr;
    if (iid == kIidUnknown || iid == kIidArchiveFile) {
        AddRef();
        *out = static_cast<IArchiveFile*>(this);
        return kQiOk;
    }
    // When asked for the archive interface, it returns the owning archive with a reference added,
    // not itself.
    if (iid == kIidArchive && m_pArchive) {
        m_pArchive->AddRef();
        *out = m_pArchive.Get();
        return kQiOk;
    }
    return kQiNoInterface;
}

int64_t CArchiveFile::Seek(int64_t offset, int origin) {
    int64_t target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = m_nPos + offset;
        break;
    case 2:
        // Counted from the last byte: offset 0 lands on it, not after it.
        target = m_nSize - 1 + offset;
        break;
    default:
        return -1;
    }
    // An empty member accepts no Seek at all, since every target fails against size 0.
    if (target < 0 || target >= m_nSize) {
        return -1;
    }
    m_nPos = target;
    return m_nPos;
}

uint64_t CArchiveFile::Read(void* buffer, uint64_t count) {
    // At or past the end nothing is read, which is where reading the whole member leaves the
    // position.
    if (m_nPos >= m_nSize) {
        return 0;
    }
    uint64_t left = static_cast<uint64_t>(m_nSize - m_nPos);
    count = std::min(count, left);
    uint64_t got = m_hFile.ReadAt(m_nBase + m_nPos, buffer, count);
    m_nPos += static_cast<int64_t>(got);
    return got;
}

ComPtr<IArchiveFile> CArchiveFile::Clone() {
    if (!m_pArchive) {
        return nullptr;
    }
    ComPtr<IArchiveFile> copy = m_pArchive->OpenFile(m_strName);
    // A member read to its end sits at its size, where Seek cannot go.
    if (auto* twin = dynamic_cast<CArchiveFile*>(copy.Get())) {
        twin->m_nPos = std::min(m_nPos, twin->m_nSize);
    } else if (copy && m_nPos > 0) {
        copy->Seek(m_nPos, 0);
    }
    return copy;
}

} // namespace velmor
