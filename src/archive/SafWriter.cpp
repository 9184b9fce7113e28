/*
 * Packs a SafNode tree into SAF archive bytes through an Output that writes either to a memory
 * vector or to a file descriptor. Write flattens the tree breadth first into Items, so that each
 * folder's children sit in one contiguous run. It then converts and checks every name, checks
 * sizes before any member is read, and writes each file at a sector-aligned offset after the space
 * kept for the index. WriteMember records each member's place and sizes in its Item, and
 * WriteIndex then encodes those values and writes them at offset 0. Pack wraps Write with
 * ReadTree, an exclusively created temporary file and a final rename.
 */
#include "archive/SafWriter.h"

#include "archive/Lzss.h"
#include "archive/SafIndex.h"
#include "archive/SafScramble.h"
#include "lib/Format.h"
#include "lib/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace velmor {

namespace fs = std::filesystem;

// One row of the index, in flattened order. Flatten sets node and path, Write sets bytes,
// WriteMember sets the file fields, and WriteIndex reads all of them.
struct SafWriter::Item {
    const SafNode* node = nullptr;
    std::string path;  // UTF-8, for messages
    std::string bytes; // the CP932 name
    // For a folder, first is the index in items of its first child and count is the number of its
    // children.
    uint32_t first = 0;
    uint32_t count = 0;
    // For a file, sector is its data offset divided by SafIndex::kSector and stored is the number
    // of bytes written. decoded is the original size when the member was encoded, and 0 when it
    // was stored as is.
    uint32_t sector = 0;
    uint32_t stored = 0;
    uint32_t decoded = 0;
};

// Writes at absolute offsets in any order. Members are written first, after the space kept for the
// index, and the index is written last at offset 0.
class SafWriter::Output {
public:
    explicit Output(std::vector<uint8_t>& memory) : m_pMemory(&memory) {}
    Output(int fd, std::string name) : m_nFd(fd), m_strName(std::move(name)) {}

    bool WriteAt(uint64_t offset, const uint8_t* data, size_t size, std::string& error) {
        if (m_pMemory) {
            // Grows the vector when a write reaches past its end; resize fills the bytes it adds
            // with zeros.
            if (m_pMemory->size() < offset + size) {
                m_pMemory->resize(offset + size);
            }
            std::copy(data, data + size, m_pMemory->begin() + static_cast<ptrdiff_t>(offset));
            return true;
        }
        while (size > 0) {
            // pwrite may write fewer bytes than asked, so the loop advances by what it wrote and
            // retries the rest.
            ssize_t put = ::pwrite(m_nFd, data, size, static_cast<off_t>(offset));
            if (put < 0 && errno == EINTR) {
                continue;
            }
            // A write of zero bytes also counts as a failure, so the loop cannot spin without
            // making progress.
            if (put <= 0) {
                error = m_strName + ": cannot be written (" + std::strerror(errno) + ")";
                return false;
            }
            data += put;
            offset += static_cast<uint64_t>(put);
            size -= static_cast<size_t>(put);
        }
        return true;
    }

    // Gaps between members read as zero bytes, in memory and in the file alike.
    bool SetSize(uint64_t size, std::string& error) {
        if (m_pMemory) {
            m_pMemory->resize(size);
            return true;
        }
        if (::ftruncate(m_nFd, static_cast<off_t>(size)) != 0) {
            error = m_strName + ": cannot be written (" + std::strerror(errno) + ")";
            return false;
        }
        return true;
    }

private:
    std::vector<uint8_t>* m_pMemory = nullptr;
    int m_nFd = -1;
    std::string m_strName;
};

namespace {

// The entry count is written as 16 bits in the header, so at most 0xFFFF items fit, the root
// included.
constexpr size_t kMaxEntries = 0xFFFF;
constexpr int kMaxDepth = 64;
// Size of the buffer for streamed reads, deflate output and stored copies: 1 MiB.
constexpr size_t kPiece = 1 << 20;
// Data offsets are sector x 2048 formed in 32 bits.
constexpr uint64_t kMaxArchive = 0xFFFFFFFFull;

// Little-endian: 0x12345678 becomes the bytes 78 56 34 12.
void PutLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Folds only ASCII A to Z. Bytes of multi-byte UTF-8 characters are left unchanged, so only ASCII
// case differences are detected.
std::string LowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

// Rounds up to a whole number of sectors. With a 2048-byte sector, 1 becomes 2048, 2048 stays
// 2048, 2049 becomes 4096, and 0 stays 0.
uint64_t AlignToSector(uint64_t n) {
    return (n + SafIndex::kSector - 1) / SafIndex::kSector * SafIndex::kSector;
}

// A node without a source uses its in-memory data; a listed file uses the size ReadTree recorded.
uint64_t RawSize(const SafNode& node) {
    return node.source.empty() ? node.data.size() : node.size;
}

std::string TooBig(const std::string& path) {
    return path + ": the archive would pass 4 GiB";
}

// The bytes of one member: the node's data, or its file read piece by piece.
class MemberSource {
public:
    MemberSource() = default;
    MemberSource(const MemberSource&) = delete;
    MemberSource& operator=(const MemberSource&) = delete;
    ~MemberSource() {
        if (m_nFd >= 0) {
            ::close(m_nFd);
        }
    }

    // Nodes held in memory open no descriptor, and ReadAt and Whole then copy from node.data.
    bool Open(const SafNode& node, std::string& error) {
        m_pNode = &node;
        if (node.source.empty()) {
            return true;
        }
        m_strName = node.source.string();
        // A FIFO put in the file's place must not stall the pack.
        m_nFd = ::open(node.source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat st {};
        if (m_nFd < 0 || ::fstat(m_nFd, &st) != 0) {
            error = m_strName + ": cannot be read (" + std::strerror(errno) + ")";
            return false;
        }
        // The file must still be regular and have the listed size, because Write's size checks ran
        // on the listing before any read.
        if (!S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) != node.size) {
            error = m_strName + ": changed while the folder was packed";
            return false;
        }
        return true;
    }

    uint64_t Size() const { return RawSize(*m_pNode); }

    // Exactly count bytes at offset.
    bool ReadAt(uint64_t offset, uint8_t* buffer, size_t count, std::string& error) const {
        // The in-memory path relies on offset plus count lying within data, which holds because
        // callers never read past Size().
        if (m_nFd < 0) {
            std::copy_n(m_pNode->data.begin() + static_cast<ptrdiff_t>(offset), count, buffer);
            return true;
        }
        while (count > 0) {
            ssize_t got = ::pread(m_nFd, buffer, count, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                error = m_strName + ": cannot be read (" + std::strerror(errno) + ")";
                return false;
            }
            // End of file before count bytes were read means the file shrank after it was opened.
            if (got == 0) {
                error = m_strName + ": changed while the folder was packed";
                return false;
            }
            buffer += got;
            offset += static_cast<uint64_t>(got);
            count -= static_cast<size_t>(got);
        }
        return true;
    }

    // The whole member: the node's own data, or the file read into holder.
    const uint8_t* Whole(std::vector<uint8_t>& holder, std::string& error) const {
        if (m_nFd < 0) {
            return m_pNode->data.data();
        }
        // Only file-backed members use holder, and they are read into it in full.
        holder.resize(Size());
        return ReadAt(0, holder.data(), holder.size(), error) ? holder.data() : nullptr;
    }

private:
    const SafNode* m_pNode = nullptr;
    int m_nFd = -1;
    std::string m_strName;
};

// Ends the deflate stream on every path out.
class Deflater {
public:
    // Level 9 is the maximum compression. When init fails, m_ok stays false and deflateEnd is
    // skipped.
    Deflater() { m_ok = deflateInit(&m_z, 9) == Z_OK; }
    ~Deflater() {
        if (m_ok) {
            deflateEnd(&m_z);
        }
    }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;
    bool Ok() const { return m_ok; }
    z_stream& Z() { return m_z; }

private:
    z_stream m_z{};
    bool m_ok = false;
};

// Recurses with depth plus one per folder level. is_directory follows links, so a link loop ends
// in the depth error instead of recursing forever.
bool ReadTreeAt(const fs::path& dir, SafNode& node, int depth, std::string& error) {
    if (depth > kMaxDepth) {
        error = dir.string() + ": folders nest more than 64 deep (a link loop?)";
        return false;
    }
    std::error_code ec;
    // If the iterator cannot be constructed, ec is set and the loop body never runs; the check
    // after the loop reports it.
    for (const fs::directory_entry& ent : fs::directory_iterator(dir, ec)) {
        SafNode child;
        child.name = ent.path().filename().string();
        // With an error_code, a type query that fails returns false, so such an entry falls
        // through to the error that it is neither a file nor a folder.
        if (ent.is_directory(ec)) {
            child.isDir = true;
            if (!ReadTreeAt(ent.path(), child, depth + 1, error)) {
                return false;
            }
        } else if (ent.is_regular_file(ec)) {
            child.source = ent.path();
            // The size is recorded now and checked again when the file is opened for packing.
            child.size = ent.file_size(ec);
            if (ec) {
                error = ent.path().string() + ": cannot be read (" + ec.message() + ")";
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
    // Resets root so that nothing from an earlier tree survives.
    root = SafNode();
    root.isDir = true;
    return ReadTreeAt(dir, root, 0, error);
}

// Breadth first: item 0 is the root, with an empty path. Each dequeued folder appends its sorted
// children contiguously and records where they start. Example: a root holding folder b, folder a
// and file c yields items 1 a, 2 b and 3 c, with first=1 and count=3 for the root; a's children
// then start at 4.
bool SafWriter::Flatten(const SafNode& root, std::vector<Item>& items, std::string& error) const {
    items.clear();
    items.push_back(Item{&root, "", "", 0, 0, 0, 0, 0});
    std::deque<size_t> dirs{0};
    while (!dirs.empty()) {
        size_t d = dirs.front();
        dirs.pop_front();
        std::vector<const SafNode*> kids;
        for (const SafNode& c : items[d].node->children) {
            kids.push_back(&c);
        }
        // Sorts by byte order of the UTF-8 names, so the output does not depend on the order of
        // the directory listing.
        std::sort(kids.begin(), kids.end(),
                  [](const SafNode* a, const SafNode* b) { return a->name < b->name; });
        std::set<std::string> folded;
        std::string prefix = items[d].path.empty() ? "" : items[d].path + "/";
        // Set before the children are appended, so first is the index of the first child.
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
            items.push_back(Item{c, prefix + c->name, "", 0, 0, 0, 0, 0});
        }
        // Checked once per folder. 0xFFFF items include the root, which leaves 65,534 files and
        // folders.
        if (items.size() > kMaxEntries) {
            error = "more than 65,534 files and folders";
            return false;
        }
    }
    return true;
}

// The name must be non-empty and survive a round trip through CP932 to exactly the same UTF-16.
// The older layout adds more limits.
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
        // The older layout pads names with spaces in a fixed field, so a space could not be told
        // from padding.
        if (bytes->find(' ') != std::string::npos) {
            error = item.path + ": the older layout cannot hold a space in a name";
            return false;
        }
        // The older layout ORs the folder flag into the first name byte, so a first byte at or
        // above 0x80 would collide with that flag.
        if (static_cast<unsigned char>((*bytes)[0]) >= 0x80) {
            error = item.path + ": the older layout cannot hold a name that starts with a "
                                "two-byte or half-width kana character";
            return false;
        }
    }
    return true;
}

bool SafWriter::WriteMember(Item& item, uint64_t offset, Output& out, std::string& error) const {
    MemberSource source;
    if (!source.Open(*item.node, error)) {
        return false;
    }
    uint64_t raw = source.Size();
    // Bytes still free below the 4 GiB limit at this member's offset.
    uint64_t room = kMaxArchive - offset;
    // Stays 0 unless an encoding is kept, which marks the member as stored.
    item.decoded = 0;
    // Encoded only when that makes the member smaller; else it is stored as it is.
    if (m_options.method == SafPackOptions::Method::Zlib && raw > 0) {
        Deflater deflater;
        if (!deflater.Ok()) {
            error = item.path + ": zlib cannot start";
            return false;
        }
        z_stream& z = deflater.Z();
        // Input buffer of at most 1 MiB, and no larger than the member itself.
        std::vector<uint8_t> in(std::min<uint64_t>(raw, kPiece));
        std::vector<uint8_t> piece(kPiece);
        uint64_t read = 0;
        uint64_t produced = 0;
        int rc = Z_OK;
        bool smaller = true;
        while (rc != Z_STREAM_END) {
            // Refills only once deflate has consumed the previous input, reading the next piece at
            // position read.
            if (z.avail_in == 0 && read < raw) {
                size_t n = static_cast<size_t>(std::min<uint64_t>(in.size(), raw - read));
                if (!source.ReadAt(read, in.data(), n, error)) {
                    return false;
                }
                read += n;
                z.next_in = in.data();
                z.avail_in = static_cast<uInt>(n);
            }
            z.next_out = piece.data();
            z.avail_out = static_cast<uInt>(piece.size());
            // Z_FINISH is passed only after the last input byte has been read; until then
            // Z_NO_FLUSH lets deflate buffer.
            rc = deflate(&z, read == raw ? Z_FINISH : Z_NO_FLUSH);
            // Z_BUF_ERROR is not fatal: it only means that no progress was possible on this call.
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                error = item.path + ": zlib failed";
                return false;
            }
            size_t have = piece.size() - z.avail_out;
            // Example: a 100-byte member whose output reaches 100 bytes is stored. The stored path
            // then rewrites from offset with all raw bytes, which covers everything already
            // written.
            if (produced + have >= raw) {
                smaller = false; // stored instead, over what was written so far
                break;
            }
            // Each piece is checked against room before it is written.
            if (produced + have > room) {
                error = TooBig(item.path);
                return false;
            }
            if (!out.WriteAt(offset + produced, piece.data(), have, error)) {
                return false;
            }
            produced += have;
        }
        if (smaller) {
            item.stored = static_cast<uint32_t>(produced);
            item.decoded = static_cast<uint32_t>(raw);
            return true;
        }
    } else if (m_options.method == SafPackOptions::Method::Lzss && raw > 0) {
        // The method works on the whole member, as the engine's decoder does.
        std::vector<uint8_t> holder;
        // LZSS needs the whole member at once, so a file-backed member is read fully into memory
        // here.
        const uint8_t* data = source.Whole(holder, error);
        if (!data) {
            return false;
        }
        std::vector<uint8_t> encoded = LzssEncode(data, static_cast<size_t>(raw));
        // Kept only when strictly smaller; otherwise control falls through to the stored path.
        if (encoded.size() < raw) {
            if (encoded.size() > room) {
                error = TooBig(item.path);
                return false;
            }
            item.stored = static_cast<uint32_t>(encoded.size());
            item.decoded = static_cast<uint32_t>(raw);
            return out.WriteAt(offset, encoded.data(), encoded.size(), error);
        }
    }
    if (raw > room) {
        error = TooBig(item.path);
        return false;
    }
    item.stored = static_cast<uint32_t>(raw);
    // A small member allocates only its own size rather than the full 1 MiB.
    std::vector<uint8_t> piece(std::min<uint64_t>(raw, kPiece));
    for (uint64_t done = 0; done < raw;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), raw - done));
        if (!source.ReadAt(done, piece.data(), n, error) ||
            !out.WriteAt(offset + done, piece.data(), n, error)) {
            return false;
        }
        done += n;
    }
    return true;
}

// Builds the header, the entry table and, for layout 6 only, the NUL-terminated name table, in
// that order. Scrambling is applied after every field is filled.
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
        // The three 32-bit fields follow the 20-byte name in layout 5, or the 4-byte name
        // reference in layout 6.
        uint8_t* fields = p + (v5 ? SafIndex::kName5 : 4);
        if (v5) {
            std::memset(p, ' ', SafIndex::kName5);
            std::memcpy(p, it.bytes.data(), it.bytes.size());
            p[0] = static_cast<uint8_t>(p[0] | (dir ? 0x80 : 0));
        } else {
            // The low bits hold the name's offset in the name table and the top bit marks a
            // folder. The root's empty name gives offset 0 and a lone NUL.
            PutLe32(p, static_cast<uint32_t>(names.size()) | (dir ? 0x80000000u : 0));
            names += it.bytes;
            names.push_back('\0');
        }
        // A folder stores its first child index, 0 and its child count; a file stores its sector,
        // stored size and decoded size.
        PutLe32(fields, dir ? it.first : it.sector);
        PutLe32(fields + 4, dir ? 0 : it.stored);
        PutLe32(fields + 8, dir ? it.count : it.decoded);
    }
    std::vector<uint8_t> out(header);
    // Byte 0 holds the flags: bit 0 for scrambling and bit 1 for LZSS. Byte 1 is the layout, and
    // bytes 2 and 3 hold the little-endian entry count.
    out[0] = static_cast<uint8_t>((m_options.scramble ? 1 : 0) |
                                  (m_options.method == SafPackOptions::Method::Lzss ? 2 : 0));
    out[1] = static_cast<uint8_t>(m_options.layout);
    out[2] = static_cast<uint8_t>(items.size());
    out[3] = static_cast<uint8_t>(items.size() >> 8);
    if (!v5) {
        PutLe32(out.data() + 4, static_cast<uint32_t>(names.size()));
    }
    // In layout 5 names stays empty, so only the entry table changes here.
    if (m_options.scramble) {
        SafScrambleEntries(entries.data(), entries.size());
        SafScrambleNames(reinterpret_cast<uint8_t*>(names.data()), names.size());
    }
    out.insert(out.end(), entries.begin(), entries.end());
    out.insert(out.end(), names.begin(), names.end());
    return out;
}

// Rejects the option combinations that cannot be written before any work is done.
bool SafWriter::Write(const SafNode& root, Output& out, std::string& error) const {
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
    // Starts at 1 for the root's empty name plus its NUL; each other name adds its CP932 length
    // plus 1. Example: root plus a.txt gives 1 + 6 = 7.
    size_t nameBytes = 1;
    for (size_t i = 1; i < items.size(); ++i) {
        if (!CheckName(items[i], error)) {
            return false;
        }
        // CheckName has just converted this same name successfully, so the optional holds a value.
        items[i].bytes = *Utf16ToCp932(Utf8ToUtf16(items[i].node->name));
        nameBytes += items[i].bytes.size() + 1;
    }
    size_t indexSize = m_options.layout == 5
                           ? SafIndex::kHeader5 + items.size() * SafIndex::kEntry5
                           : SafIndex::kHeader6 + items.size() * SafIndex::kEntry6 + nameBytes;
    // Members start on the first sector boundary after the index. Example: a 300-byte index puts
    // the data at 2048.
    uint64_t dataStart = AlignToSector(indexSize);
    // Sizes first, before any member is read: a member the index cannot describe, or
    // stored members that cannot all lie within 4 GiB. Encoded ones are checked as they
    // are written.
    uint64_t storedEnd = dataStart;
    for (const Item& item : items) {
        if (item.node->isDir) {
            continue;
        }
        uint64_t raw = RawSize(*item.node);
        // Any member over 4 GiB can never fit. Under Store, sizes are fixed, so the running end is
        // checked too. Example: two 3000-byte files starting at 2048 give 2048 + 4096 + 3000 =
        // 9144, which is below the limit.
        if (raw > kMaxArchive ||
            (m_options.method == SafPackOptions::Method::Store && storedEnd + raw > kMaxArchive)) {
            error = TooBig(item.path);
            return false;
        }
        storedEnd += AlignToSector(raw);
    }
    // The members from dataStart on, each at a sector of its own; the index last, once
    // their places and sizes are known.
    uint64_t offset = dataStart;
    uint64_t end = dataStart;
    for (Item& item : items) {
        if (item.node->isDir) {
            continue;
        }
        if (!WriteMember(item, offset, out, error)) {
            return false;
        }
        // offset is always sector-aligned and stays within 4 GiB, so the quotient is exact and
        // fits in 32 bits.
        item.sector = static_cast<uint32_t>(offset / SafIndex::kSector);
        // Empty members do not move end or offset, so they share the next member's sector. The
        // output ends right after the last non-empty member, with no padding to a full sector.
        if (item.stored > 0) {
            end = offset + item.stored;
        }
        offset += AlignToSector(item.stored);
    }
    std::vector<uint8_t> index = WriteIndex(items);
    // SetSize runs only when the index write succeeded. When no member has bytes, end is still
    // dataStart, so the index is followed by zeros up to that sector boundary.
    return out.WriteAt(0, index.data(), index.size(), error) && out.SetSize(end, error);
}

bool SafWriter::Build(const SafNode& root, std::vector<uint8_t>& out, std::string& error) const {
    // Clears first, so a failed build leaves only what was written before the error.
    out.clear();
    Output memory(out);
    return Write(root, memory, error);
}

bool SafWriter::Pack(const fs::path& dir, const fs::path& archive, std::string& error) const {
    SafNode root;
    if (!ReadTree(dir, root, error)) {
        return false;
    }
    // A new file of a name no one can have planted: O_EXCL refuses any file or link that
    // is already there, and a clash only means another name.
    fs::path folder = archive.parent_path().empty() ? fs::path(".") : archive.parent_path();
    std::random_device random;
    fs::path temp;
    int fd = -1;
    // Up to 100 random names are tried. Only EEXIST leads to another attempt; any other error
    // stops at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(random()));
        temp = folder / ("." + archive.filename().string() + suffix + ".tmp");
        // O_EXCL with O_NOFOLLOW refuses an existing file or link. Mode 0666 is reduced by the
        // process umask.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        error = archive.string() + ": cannot create a temporary file beside it (" +
                std::strerror(errno) + ")";
        return false;
    }
    Output out(fd, temp.string());
    bool ok = Write(root, out, error);
    // A close failure is reported only when Write succeeded, so the first error message is kept.
    if (::close(fd) != 0 && ok) {
        error = temp.string() + ": cannot be written (" + std::strerror(errno) + ")";
        ok = false;
    }
    std::error_code ec;
    if (ok) {
        // The temporary file is in the same folder, so rename replaces the archive in one step.
        fs::rename(temp, archive, ec);
        if (ec) {
            error = archive.string() + ": cannot be written (" + ec.message() + ")";
            ok = false;
        }
    }
    // Every failure path removes the temporary file.
    if (!ok) {
        fs::remove(temp, ec);
    }
    return ok;
}

} // namespace velmor
