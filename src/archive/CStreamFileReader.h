// A stream reader over a loose file of the file system (32-bit positions, 64-bit size).
#pragma once

#include "archive/HostFile.h"
#include "archive/IArchive.h"

namespace velmor {

class CStreamFileReader : public CComImpl<IStreamReader> {
public:
    static ComPtr<IStreamReader> Create();

    int32_t QueryInterface(uint32_t iid, void** out) override;
    int32_t Open(std::u16string_view path) override;
    int32_t Close() override;
    int32_t Read(void* buffer, int32_t bytes) override;
    // Origin 2 counts from the file's size (Seek(0, 2) lands after the last byte).
    int32_t Seek(int32_t offset, int origin) override;
    int32_t Tell() override { return m_hFile.Valid() ? static_cast<int32_t>(m_nPos) : -1; }
    int64_t GetSize() override { return m_nSize; }

private:
    CStreamFileReader() = default;

    HostFile m_hFile;
    int64_t m_nSize = 0;
    int64_t m_nPos = 0;
};

} // namespace velmor
