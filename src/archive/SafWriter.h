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

// A folder tree: names are UTF-8, one component each. A file's bytes are its data, or,
// for a file that ReadTree found, the file at source, read while packing.
struct SafNode {
    std::string name;
    bool isDir = false;
    std::vector<uint8_t> data;
    std::vector<SafNode> children;
    std::filesystem::path source{};
    uint64_t size = 0; // the size of source when it was listed
};

class SafWriter {
public:
    explicit SafWriter(SafPackOptions options) : m_options(options) {}

    // Lists a folder of the file system as a tree (regular files and folders only): files
    // by path and size, their bytes are read only while packing.
    static bool ReadTree(const std::filesystem::path& dir, SafNode& root, std::string& error);
    // The archive's bytes. Fails with a message naming the entry and the reason: a name
    // that CP932 cannot hold, that is too long or starts with a two-byte character in the
    // older layout, names that differ only in case, or more than the layout can address.
    // Sizes are checked before any member is read.
    bool Build(const SafNode& root, std::vector<uint8_t>& out, std::string& error) const;
    // ReadTree, then the archive written member by member (one member in memory at a
    // time at most) into a new temporary file beside the archive, created exclusively and
    // renamed over the archive at the end, so that a failed pack never leaves half an
    // archive behind and a link planted under the temporary name is never followed.
    bool Pack(const std::filesystem::path& dir, const std::filesystem::path& archive,
              std::string& error) const;

private:
    struct Item;  // one entry of the index being built
    class Output; // where the archive's bytes go: memory or a file
    bool Flatten(const SafNode& root, std::vector<Item>& items, std::string& error) const;
    bool CheckName(const Item& item, std::string& error) const;
    bool Write(const SafNode& root, Output& out, std::string& error) const;
    bool WriteMember(Item& item, uint64_t offset, Output& out, std::string& error) const;
    std::vector<uint8_t> WriteIndex(const std::vector<Item>& items) const;

    SafPackOptions m_options;
};

} // namespace velmor
