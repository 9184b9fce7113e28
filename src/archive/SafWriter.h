// Packs a folder tree into a SAF archive of either layout. The output is deterministic:
// the children of each folder are sorted by their UTF-8 names and encoding is
// reproducible, so packing the same tree twice gives the same bytes. A member is stored
// as is whenever encoding would not make it smaller.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmor {

struct SafPackOptions {
    enum class Method { Store, Zlib, Lzss };
    int layout = 6;               // 5 (20-byte names, zlib only) or 6
    Method method = Method::Zlib; // how members are encoded when that makes them smaller
    bool scramble = false;        // flags bit 0: scramble the index tables
};

// A folder tree in memory: names are UTF-8, one component each.
struct SafNode {
    std::string name;
    bool isDir = false;
    std::vector<uint8_t> data;
    std::vector<SafNode> children;
};

class SafWriter {
public:
    explicit SafWriter(SafPackOptions options) : m_options(options) {}

    // Reads a folder of the file system into a tree (regular files and folders only).
    static bool ReadTree(const std::filesystem::path& dir, SafNode& root, std::string& error);
    // The archive's bytes. Fails with a message naming the entry and the reason: a name
    // that CP932 cannot hold, that is too long or starts with a two-byte character in the
    // older layout, names that differ only in case, or more than the layout can address.
    bool Build(const SafNode& root, std::vector<uint8_t>& out, std::string& error) const;
    // ReadTree, Build, then a write to a temporary file renamed over the archive, so a
    // failed pack never leaves half an archive behind.
    bool Pack(const std::filesystem::path& dir, const std::filesystem::path& archive,
              std::string& error) const;

private:
    struct Item; // one entry of the index being built
    bool Flatten(const SafNode& root, std::vector<Item>& items, std::string& error) const;
    bool CheckName(const Item& item, std::string& error) const;
    bool PlaceData(std::vector<Item>& items, size_t dataStart, std::string& error) const;
    std::vector<uint8_t> WriteIndex(const std::vector<Item>& items) const;

    SafPackOptions m_options;
};

} // namespace velmor
