#include "archive/Lzss.h"

#include <algorithm>
#include <cstring>

namespace velmor {

namespace {

constexpr size_t kWindow = 4096;
constexpr size_t kStart = 0xFEE;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;

// The window is never kept: the byte at window slot p is the output byte written last
// to that slot, which lies d = (write slot - p) mod 4096 bytes back (4096 when the slot
// is the write slot itself), or a zero of the initial window when that is before the
// output's start. Copying from the output directly keeps the decode one pass.
inline size_t CopyReference(uint8_t* out, size_t pos, size_t outSize, unsigned b0, unsigned b1) {
    size_t slot = b0 | ((b1 & 0xF0u) << 4);
    size_t len = (b1 & 0x0Fu) + kMinMatch;
    size_t write = (kStart + pos) & (kWindow - 1);
    size_t back = (write - slot) & (kWindow - 1);
    if (back == 0) {
        back = kWindow;
    }
    len = std::min(len, outSize - pos);
    if (back <= pos && back >= len) {
        std::memcpy(out + pos, out + pos - back, len);
        return len;
    }
    for (size_t k = 0; k < len; ++k) {
        size_t src = pos + k;
        out[src] = src >= back ? out[src - back] : 0;
    }
    return len;
}

} // namespace

size_t LzssDecode(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
    size_t ip = 0;
    size_t op = 0;
    while (ip < inSize && op < outSize) {
        unsigned flags = in[ip++];
        for (int bit = 0; bit < 8 && op < outSize; ++bit, flags >>= 1) {
            if (flags & 1u) {
                if (ip >= inSize) {
                    return op;
                }
                out[op++] = in[ip++];
            } else {
                if (ip + 1 >= inSize) {
                    return op;
                }
                op += CopyReference(out, op, outSize, in[ip], in[ip + 1]);
                ip += 2;
            }
        }
    }
    return op;
}

namespace {

constexpr size_t kHashBits = 14;
constexpr size_t kMaxChain = 48;

inline uint32_t Hash3(const uint8_t* p) {
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
}

// Hash chains over the last 4095 positions: head holds the newest position of each hash
// (plus one, 0 = none), prev the next older position with the same hash.
class MatchFinder {
public:
    MatchFinder(const uint8_t* data, size_t size)
        : m_data(data), m_size(size), m_head(size_t(1) << kHashBits, 0), m_prev(kWindow, 0) {}

    void Insert(size_t pos) {
        if (pos + kMinMatch > m_size) {
            return;
        }
        uint32_t h = Hash3(m_data + pos);
        m_prev[pos & (kWindow - 1)] = m_head[h];
        m_head[h] = static_cast<uint32_t>(pos + 1);
    }

    // The longest earlier match at pos (distance 1 ... 4095); length 0 when none.
    size_t Find(size_t pos, size_t& distance) const {
        if (pos + kMinMatch > m_size) {
            return 0;
        }
        size_t limit = std::min(kMaxMatch, m_size - pos);
        size_t best = 0;
        uint32_t cand = m_head[Hash3(m_data + pos)];
        for (size_t steps = 0; cand != 0 && steps < kMaxChain; ++steps) {
            size_t c = cand - 1;
            if (c >= pos || pos - c >= kWindow) {
                break;
            }
            size_t len = 0;
            while (len < limit && m_data[c + len] == m_data[pos + len]) {
                ++len;
            }
            if (len > best) {
                best = len;
                distance = pos - c;
                if (len == limit) {
                    break;
                }
            }
            uint32_t next = m_prev[c & (kWindow - 1)];
            if (next == 0 || next - 1 >= c) {
                break;
            }
            cand = next;
        }
        return best;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    std::vector<uint32_t> m_head;
    std::vector<uint32_t> m_prev;
};

} // namespace

std::vector<uint8_t> LzssEncode(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    out.reserve(size + size / 8 + 16);
    MatchFinder finder(data, size);
    size_t flagAt = 0;
    int bit = 8;
    size_t pos = 0;
    while (pos < size) {
        if (bit == 8) {
            flagAt = out.size();
            out.push_back(0);
            bit = 0;
        }
        size_t distance = 0;
        size_t len = finder.Find(pos, distance);
        if (len >= kMinMatch) {
            size_t slot = (kStart + pos - distance) & (kWindow - 1);
            out.push_back(static_cast<uint8_t>(slot & 0xFF));
            out.push_back(static_cast<uint8_t>(((slot >> 4) & 0xF0) | (len - kMinMatch)));
        } else {
            len = 1;
            out[flagAt] |= static_cast<uint8_t>(1u << bit);
            out.push_back(data[pos]);
        }
        for (size_t k = 0; k < len; ++k) {
            finder.Insert(pos + k);
        }
        pos += len;
        ++bit;
    }
    return out;
}

} // namespace velmor
