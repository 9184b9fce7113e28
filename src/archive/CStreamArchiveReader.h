// A stream reader over a raw archive member (the stored bytes). Origin 2 of Seek counts
// from the member's last byte: Seek(0, 2) lands on the last byte, not after it.
#pragma once

#include "archive/IArchive.h"

namespace velmor {

class CStreamArchiveReader : public CComImpl<IStreamReader> {
public:
    // The reader holds its own reference to the archive (from the archive's Clone).
    static ComPtr<IStreamReader> Create(IArchive* archive);

    int32_t QueryInterface(uint32_t iid, void** out) override;
    int32_t Open(std::u16string_view path) override;
    int32_t Close() override;
    // 0 on a closed reader.
    int32_t Read(void* buffer, int32_t bytes) override;
    int32_t Seek(int32_t offset, int origin) override;
    int32_t Tell() override;
    int64_t GetSize() override;

private:
    explicit CStreamArchiveReader(ComPtr<IArchive> archive) : m_pArchive(std::move(archive)) {}
    ~CStreamArchiveReader() override { Close(); }

    ComPtr<IArchive> m_pArchive;
    ComPtr<IArchiveFile> m_pFile;
};

} // namespace velmor
