// The pages the player has reached: one bit per page number n, in byte n / 8 with the
// value 128 >> (n % 8), as the global save data keeps them. Skipping stops at a page
// whose bit is clear.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmor {

class ReadPageSet {
public:
    static constexpr size_t kBytes = 2048;
    // Pages 0 to kPages - 1 have a bit; others are never read.
    static constexpr int32_t kPages = int32_t(kBytes * 8);

    void Mark(int32_t page);
    bool IsRead(int32_t page) const;
    void Clear() { m_bits.fill(0); }
    const std::array<uint8_t, kBytes>& Bytes() const { return m_bits; }
    std::array<uint8_t, kBytes>& Bytes() { return m_bits; }

private:
    std::array<uint8_t, kBytes> m_bits{};
};

} // namespace velmor
