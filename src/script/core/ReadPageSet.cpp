/*
 * Stores one bit per page in a 2048-byte array, with the highest bit first within each byte.
 */
#include "script/core/ReadPageSet.h"

namespace velmor {

namespace {

bool HasBit(int32_t page) {
    // Checking the range first keeps negative or too-large pages out of the indexing.
    return page >= 0 && page < ReadPageSet::kPages;
}

uint8_t BitOf(int32_t page) {
    // Example: page 10 lies in byte 1, with bit 0x80 >> 2 = 0x20.
    return uint8_t(0x80u >> (page % 8));
}

} // namespace

void ReadPageSet::Mark(int32_t page) {
    if (HasBit(page)) {
        m_bits[size_t(page) / 8] |= BitOf(page);
    }
}

bool ReadPageSet::IsRead(int32_t page) const {
    return HasBit(page) && (m_bits[size_t(page) / 8] & BitOf(page)) != 0;
}

} // namespace velmor
