/*
 * Serves a byte vector through the stream-reader interface. Open resets the position to zero, Read
 * copies from that position and advances it, and Seek moves it within 0 to the size. Close returns
 * the reader to the closed state, where Read gives 0 and Seek and Tell give -1.
 */
#include "sound/CStreamMemoryReader.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace velmor {

ComPtr<IStreamReader> CStreamMemoryReader::Create(std::vector<uint8_t> bytes) {
    return ComPtr<IStreamReader>::Adopt(new CStreamMemoryReader(std::move(bytes)));
}

int32_t CStreamMemoryReader::QueryInterface(uint32_t iid, void** out) {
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

int32_t CStreamMemoryReader::Open(std::u16string_view) {
    // Refusing vectors over INT32_MAX bytes keeps every position that Read, Seek and Tell report
    // within int32_t.
    if (m_bytes.size() > size_t(INT32_MAX)) {
        return 0; // positions are 32-bit
    }
    m_bOpen = true;
    m_nPos = 0;
    return 1;
}

int32_t CStreamMemoryReader::Close() {
    m_bOpen = false;
    m_nPos = 0;
    return 1;
}

int32_t CStreamMemoryReader::Read(void* buffer, int32_t bytes) {
    if (!m_bOpen || bytes <= 0 || m_nPos >= m_bytes.size()) {
        return 0;
    }
    // Copies the lesser of the request and what remains. With 10 bytes held and the position at 8,
    // a request for 5 copies 2.
    const size_t n = std::min(size_t(bytes), m_bytes.size() - m_nPos);
    std::memcpy(buffer, m_bytes.data() + m_nPos, n);
    m_nPos += n;
    return static_cast<int32_t>(n);
}

int32_t CStreamMemoryReader::Seek(int32_t offset, int origin) {
    if (!m_bOpen) {
        return -1;
    }
    int64_t base = 0;
    if (origin == 1) {
        base = static_cast<int64_t>(m_nPos);
    } else if (origin == 2) {
        base = static_cast<int64_t>(m_bytes.size());
    } else if (origin != 0) {
        return -1;
    }
    // Computing in 64 bits keeps base plus a negative or large offset from wrapping before the
    // range check.
    const int64_t target = base + offset;
    if (target < 0 || target > static_cast<int64_t>(m_bytes.size())) {
        return -1;
    }
    m_nPos = static_cast<size_t>(target);
    return static_cast<int32_t>(target);
}

} // namespace velmor
