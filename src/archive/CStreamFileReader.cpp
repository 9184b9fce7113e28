/*
 * Reads a loose file through the stream reader interface. Open turns the UTF-16 path into UTF-8
 * with "/" separators and opens it, keeping the size and its own position. Read reads at that
 * position and advances it by the bytes got, while Seek only sets it.
 */
#include "archive/CStreamFileReader.h"

#include "lib/Text.h"

namespace velmor {

ComPtr<IStreamReader> CStreamFileReader::Create() {
    return ComPtr<IStreamReader>::Adopt(new CStreamFileReader());
}

ComPtr<IStreamReader> CreateStreamFileReader() {
    return CStreamFileReader::Create();
}

int32_t CStreamFileReader::QueryInterface(uint32_t iid, void** out) {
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

int32_t CStreamFileReader::Open(std::u16string_view path) {
    Close();
    std::string name = Utf16ToUtf8(path);
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    HostFile file = HostFile::OpenRead(name);
    if (!file.Valid()) {
        return 0;
    }
    // The size is taken once at open, and origin 2 of Seek counts from it. It is -1 if the size
    // query failed.
    m_nSize = file.Size();
    m_hFile = std::move(file);
    m_nPos = 0;
    return 1;
}

int32_t CStreamFileReader::Close() {
    m_hFile.Close();
    m_nSize = 0;
    m_nPos = 0;
    return 1;
}

int32_t CStreamFileReader::Read(void* buffer, int32_t bytes) {
    if (!m_hFile.Valid() || bytes <= 0) {
        return 0;
    }
    uint64_t got = m_hFile.ReadAt(m_nPos, buffer, static_cast<uint64_t>(bytes));
    m_nPos += static_cast<int64_t>(got);
    return static_cast<int32_t>(got);
}

int32_t CStreamFileReader::Seek(int32_t offset, int origin) {
    if (!m_hFile.Valid()) {
        return -1;
    }
    int64_t target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = m_nPos + offset;
        break;
    case 2:
        target = m_nSize + offset;
        break;
    default:
        return -1;
    }
    // Targets past the end are accepted, and a later Read there returns 0. For example, Seek(-4,
    // 2) on a 10-byte file gives 6.
    if (target < 0) {
        return -1;
    }
    m_nPos = target;
    return static_cast<int32_t>(target);
}

} // namespace velmor
