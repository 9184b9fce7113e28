#include "archive/SafWriter.h"

#include "archive/Lzss.h"
#include "archive/SafIndex.h"
#include "archive/SafScramble.h"
#include "lib/Format.h"
#include "lib/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <set>
#include <zlib.h>

namespace velmor {

namespace fs = std::filesystem;

struct SafWriter::Item {
    const SafNode* node = nullptr;
    std::string path;  // UTF-8, for messages
    std::string bytes; // the CP932 name
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t sector = 0;
    std::vector<uint8_t> stored;
    uint32_t decoded = 0;
};

namespace {

constexpr size_t kMaxEntries = 0xFFFF;
constexpr int kMaxDepth = 64;

void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

std::string LowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

std::vector<uint8_t> ZlibEncode(const std::vector<uint8_t>& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK) {
        return {};
    }
    out.resize(size);
    return out;
}

bool ReadWholeFile(const fs::path& file, std::vector<uint8_t>& data, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = file.string() + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = file.string() + ": read error";
        return false;
    }
    return true;
}

bool ReadTreeAt(const fs::path& dir, SafNode& node, int depth, std::string& error) {
    if (depth > kMaxDepth) {
        error = dir.string() + ": folders nest more than 64 deep (a link loop?)";
        return false;
    }
    std::error_code ec;
    for (const fs::directory_entry& ent : fs::directory_iterator(dir, ec)) {
        SafNode child;
        child.name = ent.path().filename().string();
        if (ent.is_directory(ec)) {
            child.isDir = true;
            if (!ReadTreeAt(ent.path(), child, depth + 1, error)) {
                return false;
            }
        } else if (ent.is_regular_file(ec)) {
            if (!ReadWholeFile(ent.path(), child.data, error)) {
                return false;
            }
        } else {
            error = ent.path().string() + ": neither a regular file nor a folder";
            return false;
        }
        node.children.push_back(std::move(child));
    }
    if (ec) {
        error = dir.string() + ": cannot be listed (" + ec.message() + ")";
        return false;
    }
    return true;
}

} // namespace

bool SafWriter::ReadTree(const fs::path& dir, SafNode& root, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        error = dir.string() + ": not a folder";
        return false;
    }
    root = SafNode();
    root.isDir = true;
    return ReadTreeAt(dir, root, 0, error);
}

bool SafWriter::Flatten(const SafNode& root, std::vector<Item>& items, std::string& error) const {
    items.clear();
    items.push_back(Item{&root, "", "", 0, 0, 0, {}, 0});
    std::deque<size_t> dirs{0};
    while (!dirs.empty()) {
        size_t d = dirs.front();
        dirs.pop_front();
        std::vector<const SafNode*> kids;
        for (const SafNode& c : items[d].node->children) {
            kids.push_back(&c);
        }
        std::sort(kids.begin(), kids.end(),
                  [](const SafNode* a, const SafNode* b) { return a->name < b->name; });
        std::set<std::string> folded;
        std::string prefix = items[d].path.empty() ? "" : items[d].path + "/";
        items[d].first = static_cast<uint32_t>(items.size());
        items[d].count = static_cast<uint32_t>(kids.size());
        for (const SafNode* c : kids) {
            // The engine finds names without regard to case: a second spelling would be
            // unreachable.
            if (!folded.insert(LowerAscii(c->name)).second) {
                error = prefix + c->name + ": another name in its folder differs only in case";
                return false;
            }
            if (c->isDir) {
                dirs.push_back(items.size());
            }
            items.push_back(Item{c, prefix + c->name, "", 0, 0, 0, {}, 0});
        }
        if (items.size() > kMaxEntries) {
            error = "more than 65,534 files and folders";
            return false;
        }
    }
    return true;
}

bool SafWriter::CheckName(const Item& item, std::string& error) const {
    const std::string& name = item.node->name;
    std::u16string wide = Utf8ToUtf16(name);
    std::optional<std::string> bytes = Utf16ToCp932(wide);
    // The name must come back unchanged when the engine converts it, or the entry would be
    // known by another name.
    if (name.empty() || !bytes || Cp932ToUtf16(*bytes) != wide) {
        error = item.path + ": the name cannot be written in CP932";
        return false;
    }
    if (name.find('\\') != std::string::npos) {
        error = item.path + ": a backslash separates folders and cannot be part of a name";
        return false;
    }
    if (m_options.layout == 5) {
        if (bytes->size() > SafIndex::kName5) {
            error = item.path + ": the name is longer than 20 bytes in CP932";
            return false;
        }
        if (bytes->find(' ') != std::string::npos) {
            error = item.path + ": the older layout cannot hold a space in a name";
            return false;
        }
        if (static_cast<unsigned char>((*bytes)[0]) >= 0x80) {
            error = item.path + ": the older layout cannot hold a name that starts with a "
                                "two-byte or half-width kana character";
            return false;
        }
    }
    return true;
}

bool SafWriter::PlaceData(std::vector<Item>& items, size_t dataStart, std::string& error) const {
    uint64_t offset = dataStart;
    for (Item& item : items) {
        if (item.node->isDir) {
            continue;
        }
        const std::vector<uint8_t>& data = item.node->data;
        std::vector<uint8_t> encoded;
        if (m_options.method == SafPackOptions::Method::Zlib && !data.empty()) {
            encoded = ZlibEncode(data);
        } else if (m_options.method == SafPackOptions::Method::Lzss && !data.empty()) {
            encoded = LzssEncode(data.data(), data.size());
        }
        bool useEncoded = !encoded.empty() && encoded.size() < data.size();
        item.stored = useEncoded ? std::move(encoded) : data;
        item.decoded = useEncoded ? static_cast<uint32_t>(data.size()) : 0;
        // Data offsets are sector x 2048 formed in 32 bits.
        if (data.size() > 0xFFFFFFFFull || offset + item.stored.size() > 0xFFFFFFFFull) {
            error = item.path + ": the archive would pass 4 GiB";
            return false;
        }
        item.sector = static_cast<uint32_t>(offset / SafIndex::kSector);
        uint64_t size = item.stored.size();
        offset += (size + SafIndex::kSector - 1) / SafIndex::kSector * SafIndex::kSector;
    }
    return true;
}

std::vector<uint8_t> SafWriter::WriteIndex(const std::vector<Item>& items) const {
    bool v5 = m_options.layout == 5;
    size_t entrySize = v5 ? SafIndex::kEntry5 : SafIndex::kEntry6;
    size_t header = v5 ? SafIndex::kHeader5 : SafIndex::kHeader6;
    std::string names;
    std::vector<uint8_t> entries(items.size() * entrySize);
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& it = items[i];
        bool dir = it.node->isDir;
        uint8_t* p = entries.data() + i * entrySize;
        uint8_t* fields = p + (v5 ? SafIndex::kName5 : 4);
        if (v5) {
            std::memset(p, ' ', SafIndex::kName5);
            std::memcpy(p, it.bytes.data(), it.bytes.size());
            p[0] = static_cast<uint8_t>(p[0] | (dir ? 0x80 : 0));
        } else {
            PutLe32(p, static_cast<uint32_t>(names.size()) | (dir ? 0x80000000u : 0));
            names += it.bytes;
            names.push_back('\0');
        }
        PutLe32(fields, dir ? it.first : it.sector);
        PutLe32(fields + 4, dir ? 0 : static_cast<uint32_t>(it.stored.size()));
        PutLe32(fields + 8, dir ? it.count : it.decoded);
    }
    std::vector<uint8_t> out(header);
    out[0] = static_cast<uint8_t>((m_options.scramble ? 1 : 0) |
                                  (m_options.method == SafPackOptions::Method::Lzss ? 2 : 0));
    out[1] = static_cast<uint8_t>(m_options.layout);
    out[2] = static_cast<uint8_t>(items.size());
    out[3] = static_cast<uint8_t>(items.size() >> 8);
    if (!v5) {
        PutLe32(out.data() + 4, static_cast<uint32_t>(names.size()));
    }
    if (m_options.scramble) {
        SafScrambleEntries(entries.data(), entries.size());
        SafScrambleNames(reinterpret_cast<uint8_t*>(names.data()), names.size());
    }
    out.insert(out.end(), entries.begin(), entries.end());
    out.insert(out.end(), names.begin(), names.end());
    return out;
}

bool SafWriter::Build(const SafNode& root, std::vector<uint8_t>& out, std::string& error) const {
    if (m_options.layout != 5 && m_options.layout != 6) {
        error = "the layout must be 5 or 6";
        return false;
    }
    if (m_options.layout == 5 && m_options.method == SafPackOptions::Method::Lzss) {
        error = "the older layout encodes with zlib only";
        return false;
    }
    std::vector<Item> items;
    if (!Flatten(root, items, error)) {
        return false;
    }
    size_t nameBytes = 1;
    for (size_t i = 1; i < items.size(); ++i) {
        if (!CheckName(items[i], error)) {
            return false;
        }
        items[i].bytes = *Utf16ToCp932(Utf8ToUtf16(items[i].node->name));
        nameBytes += items[i].bytes.size() + 1;
    }
    size_t indexSize = m_options.layout == 5
                           ? SafIndex::kHeader5 + items.size() * SafIndex::kEntry5
                           : SafIndex::kHeader6 + items.size() * SafIndex::kEntry6 + nameBytes;
    size_t dataStart = (indexSize + SafIndex::kSector - 1) / SafIndex::kSector * SafIndex::kSector;
    if (!PlaceData(items, dataStart, error)) {
        return false;
    }
    out = WriteIndex(items);
    for (const Item& it : items) {
        if (!it.node->isDir && !it.stored.empty()) {
            out.resize(size_t(it.sector) * SafIndex::kSector);
            out.insert(out.end(), it.stored.begin(), it.stored.end());
        }
    }
    out.resize(std::max(out.size(), dataStart));
    return true;
}

bool SafWriter::Pack(const fs::path& dir, const fs::path& archive, std::string& error) const {
    SafNode root;
    std::vector<uint8_t> bytes;
    if (!ReadTree(dir, root, error) || !Build(root, bytes, error)) {
        return false;
    }
    fs::path temp = archive;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            error = temp.string() + ": cannot be written (" + std::strerror(errno) + ")";
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, archive, ec);
    if (ec) {
        error = archive.string() + ": cannot be written (" + ec.message() + ")";
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace velmor
