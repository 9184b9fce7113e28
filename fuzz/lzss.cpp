// The LZSS decoder on arbitrary input with an arbitrary output size, and the encoder's
// round trip on the same bytes.
#include "archive/Lzss.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace velmor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    size_t outSize = data[0] | size_t(data[1]) << 8;
    std::vector<uint8_t> out(outSize);
    size_t got = LzssDecode(data + 2, size - 2, out.data(), out.size());
    if (got > outSize) {
        std::abort();
    }
    std::vector<uint8_t> packed = LzssEncode(data, size);
    std::vector<uint8_t> back(size);
    if (LzssDecode(packed.data(), packed.size(), back.data(), back.size()) != size ||
        std::memcmp(back.data(), data, size) != 0) {
        std::abort();
    }
    return 0;
}
