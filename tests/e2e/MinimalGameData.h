// The least a game folder needs for the engine to start: a system image it can decode
// and a "config.xml" with every entry the start-up reads. The runs that test the spine
// and not the pictures or the layout use these in place of the sample game's.
#pragma once

#include <cstdint>
#include <string>

namespace velmor::test {

// A 1 × 1 black BMP (24 bits a pixel): the system image "SYSTEM" (the window's cells lie
// outside it and draw nothing) and the brand logo "brand".
inline std::string MinimalSystemBmp() {
    std::string b = "BM";
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            b.push_back(char((v >> (8 * i)) & 0xFF));
        }
    };
    const uint32_t row = 4; // one pixel, padded to four bytes
    put(54 + row, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(1, 4);
    put(1, 4);
    put(1, 2);
    put(24, 2);
    for (uint32_t v : {0u, row, 2835u, 2835u, 0u, 0u}) {
        put(v, 4);
    }
    return b + std::string(row, '\0');
}

// "config.xml" with the names, the title menu, the credits and both (empty) position
// tables.
inline const char* MinimalConfigXml() {
    return "<config><system><name first='a' last='b'/><title menu='1,2'/>"
           "<ending credit='0'/><chr/><chl/></system></config>";
}

} // namespace velmor::test
