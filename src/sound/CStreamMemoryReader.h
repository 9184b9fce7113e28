// A stream reader over bytes held in memory, for sounds that never lie in a file: those a
// program builds itself, and the fuzz and test inputs. Open accepts any path and reads the
// same bytes from their start.
#pragma once

#include "archive/IArchive.h"

#include <cstdint>
#include <vector>

namespace velmor {

class CStreamMemoryReader : public CComImpl<IStreamReader> {
public:
    static ComPtr<IStreamReader> Create(std::vector<uint8_t> bytes);

    int32_t QueryInterface(uint32_t iid, void** out) override;
    int32_t Open(std::u16string_view path) override;
    int32_t Close() override;
    // 0 on a closed reader.
    int32_t Read(void* buffer, int32_t bytes) override;
    // Origin 2 counts from the size (Seek(0, 2) lands after the last byte); -1 for a target
    // outside 0 … size.
    int32_t Seek(int32_t offset, int origin) override;
    int32_t Tell() override { return m_bOpen ? static_cast<int32_t>(m_nPos) : -1; }
    int64_t GetSize() override { return m_bOpen ? static_cast<int64_t>(m_bytes.size()) : 0; }

private:
    explicit CStreamMemoryReader(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    std::vector<uint8_t> m_bytes;
    size_t m_nPos = 0;
    bool m_bOpen = false;
};

} // namespace velmor
