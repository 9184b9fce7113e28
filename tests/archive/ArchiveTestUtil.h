// Helpers for the resource layer's tests: a scratch folder per test, and byte builders
// for SAF images written by hand, entry by entry, without our own writer.
#pragma once

#include "archive/IArchive.h"
#include "lib/Text.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velmor::test {

using Bytes = std::vector<uint8_t>;

inline void PutLe32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) {
        b.resize(at + 4);
    }
    for (int i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

inline void PutBytes(Bytes& b, size_t at, const Bytes& data) {
    if (b.size() < at + data.size()) {
        b.resize(at + data.size());
    }
    std::copy(data.begin(), data.end(), b.begin() + static_cast<ptrdiff_t>(at));
}

inline Bytes ToBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

// One entry of a hand-built index: a directory (first child, count) or a file (sector,
// stored size, decoded size).
struct RawEntry {
    std::string name; // CP932 bytes
    bool dir;
    uint32_t a, b, c;
};

// The newer layout: header, 16-byte entries, name table (names in entry order).
inline Bytes BuildV6(const std::vector<RawEntry>& entries, uint8_t flags = 0) {
    std::string names;
    Bytes out(8 + 16 * entries.size());
    out[0] = flags;
    out[1] = 6;
    out[2] = static_cast<uint8_t>(entries.size());
    out[3] = static_cast<uint8_t>(entries.size() >> 8);
    for (size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        size_t at = 8 + 16 * i;
        PutLe32(out, at, static_cast<uint32_t>(names.size()) | (e.dir ? 0x80000000u : 0));
        PutLe32(out, at + 4, e.a);
        PutLe32(out, at + 8, e.b);
        PutLe32(out, at + 12, e.c);
        names += e.name;
        names.push_back('\0');
    }
    PutLe32(out, 4, static_cast<uint32_t>(names.size()));
    out.insert(out.end(), names.begin(), names.end());
    return out;
}

// A chain of depth nested folders, each named name, the last holding the file "f" (the
// two bytes "ok" in the first sector after the index).
inline Bytes ChainV6(size_t depth, const std::string& name) {
    std::vector<RawEntry> entries{{"", true, 1, 0, 1}};
    for (size_t k = 1; k <= depth; ++k) {
        entries.push_back({name, true, static_cast<uint32_t>(k + 1), 0, 1});
    }
    entries.push_back({"f", false, 0, 2, 0});
    Bytes img = BuildV6(entries);
    uint32_t sector = static_cast<uint32_t>((img.size() + 2047) / 2048);
    PutLe32(img, 8 + 16 * (depth + 1) + 4, sector);
    PutBytes(img, sector * 2048, ToBytes("ok"));
    return img;
}

// The older layout: header, 32-byte entries with 20-byte space-padded names.
inline Bytes BuildV5(const std::vector<RawEntry>& entries, uint8_t flags = 0) {
    Bytes out(4 + 32 * entries.size(), ' ');
    out[0] = flags;
    out[1] = 5;
    out[2] = static_cast<uint8_t>(entries.size());
    out[3] = static_cast<uint8_t>(entries.size() >> 8);
    for (size_t i = 0; i < entries.size(); ++i) {
        const RawEntry& e = entries[i];
        size_t at = 4 + 32 * i;
        std::copy(e.name.begin(), e.name.end(), out.begin() + static_cast<ptrdiff_t>(at));
        if (e.dir) {
            out[at] = static_cast<uint8_t>(out[at] | 0x80);
        }
        PutLe32(out, at + 20, e.a);
        PutLe32(out, at + 24, e.b);
        PutLe32(out, at + 28, e.c);
    }
    return out;
}

// A scratch folder removed after the test.
class TempDir : public ScratchFolder {
public:
    TempDir() : ScratchFolder("velmor-archive") {}
    std::filesystem::path Write(const std::string& rel, const Bytes& data) const {
        std::filesystem::path p = Path() / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()),
                   static_cast<std::streamsize>(data.size()));
        return p;
    }
    std::u16string U16(const std::string& rel = "") const {
        return Utf8ToUtf16((Path() / rel).string());
    }
};

inline Bytes ReadAll(ICompressedFile* file) {
    Bytes out(static_cast<size_t>(file->GetSize()));
    uint64_t got = file->Decompress(out.data());
    out.resize(static_cast<size_t>(got));
    return out;
}

inline Bytes ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A pattern that compresses, so encoded members really are encoded.
inline Bytes Pattern(size_t n, uint32_t seed = 1) {
    Bytes out(n);
    uint32_t x = seed;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<uint8_t>("abcdefgh"[(x >> 16) & 7] + ((i / 64) & 1));
    }
    return out;
}

} // namespace velmor::test
