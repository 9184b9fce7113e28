/*
 * Reads the index of a SAF archive and answers questions about it. Read loads the header and both
 * tables from the host file and descrambles them when flag bit 0 is set. It then parses one of two
 * record layouts into SafEntry records plus one buffer of names, each followed by a NUL, and
 * rejects any index whose folders do not form a tree. Lookup, Walk and Enumerate rely on that tree
 * check, which guarantees that every traversal ends. The free functions at the end map an IArchive
 * to its index and open an entry's raw bytes or its decoder (LZSS, deflate or stored as is) by
 * index, without a path lookup.
 */
#include "archive/SafIndex.h"

#include "archive/CArchive5.h"
#include "archive/CArchive6.h"
#include "archive/CArchiveFile.h"
#include "archive/CEggFile.h"
#include "archive/CFlatFile.h"
#include "archive/CZipFile.h"
#include "archive/SafScramble.h"
#include "lib/Text.h"

#include <algorithm>
#include <memory>

namespace velmor {

namespace {

// Reads a little-endian value: bytes 0x10 0x00 0x00 0x00 give 16.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

// A converted name of the older layout ends at its first space (the padding) or zero.
std::u16string_view CutName5(std::u16string_view name) {
    // The two-character view holds a space and a NUL, so "BGM" followed by space padding gives
    // "BGM".
    size_t end = name.find_first_of(std::u16string_view(u" \0", 2));
    return end == std::u16string_view::npos ? name : name.substr(0, end);
}

// Names are nearly always ASCII, which needs no conversion; the rest goes through CP932.
std::u16string DecodeName(std::string_view bytes) {
    // An all-ASCII name is widened byte by byte with the same code points. A single byte of 0x80
    // or more sends the whole name through the lenient CP932 conversion.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return std::u16string(bytes.begin(), bytes.end());
    }
    return Cp932ToUtf16Lenient(bytes);
}

} // namespace

std::optional<SafIndex> SafIndex::Read(const HostFile& host, uint32_t start, int layout) {
    int64_t fileSize = host.Size();
    size_t headerSize = layout == 5 ? kHeader5 : kHeader6;
    uint8_t header[kHeader6] = {};
    // An unknown file size (negative) is refused. The header buffer is sized for the larger
    // layout.
    if (fileSize < 0 || !host.ReadFullAt(start, header, headerSize)) {
        return std::nullopt;
    }
    SafIndex index;
    index.m_nLayout = layout;
    index.m_nFlags = header[0];
    // The count is 16 bits from bytes 2 and 3, so the entry table is at most 65535 × 32 bytes.
    size_t count = header[2] | size_t(header[3]) << 8;
    size_t entryBytes = count * (layout == 5 ? kEntry5 : kEntry6);
    // The older layout keeps each name inside its entry record and has no name table.
    uint64_t namesSize = layout == 5 ? 0 : Le32(header + 4);
    // The root must exist, and both tables must lie inside the file before they are read.
    uint64_t tablesEnd = uint64_t(start) + headerSize + entryBytes + namesSize;
    if (count == 0 || tablesEnd > static_cast<uint64_t>(fileSize)) {
        return std::nullopt;
    }
    std::vector<uint8_t> tables(entryBytes + namesSize);
    if (!host.ReadFullAt(int64_t(start) + headerSize, tables.data(), tables.size())) {
        return std::nullopt;
    }
    // Flag bit 0 means both tables are scrambled; they are restored in place before parsing.
    if (index.m_nFlags & 1) {
        SafScrambleEntries(tables.data(), entryBytes);
        SafScrambleNames(tables.data() + entryBytes, namesSize);
    }
    index.m_nNameTableSize = static_cast<uint32_t>(namesSize);
    index.m_entries.resize(count);
    bool ok = layout == 5
                  ? index.ParseEntries5(tables.data())
                  : index.ParseEntries6(tables.data(), tables.data() + entryBytes, namesSize);
    if (!ok || !index.IsTree()) {
        return std::nullopt;
    }
    return index;
}

bool SafIndex::ParseEntries5(const uint8_t* table) {
    // Each name takes at most 20 characters plus its NUL.
    m_names.reserve(m_entries.size() * (kName5 + 1));
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const uint8_t* p = table + i * kEntry5;
        SafEntry& e = m_entries[i];
        char raw[kName5];
        std::copy(p, p + kName5, raw);
        // The top bit of the first name byte is the folder flag. It is cleared before decoding so
        // it does not become part of the name.
        e.isDir = (raw[0] & 0x80) != 0;
        raw[0] = static_cast<char>(raw[0] & 0x7F);
        std::u16string name = DecodeName(std::string_view(raw, kName5));
        std::u16string_view cut = CutName5(name);
        e.nameOffset = static_cast<uint32_t>(m_names.size());
        e.nameLength = static_cast<uint32_t>(cut.size());
        m_names.append(cut);
        m_names.push_back(u'\0');
        // The three 32-bit fields fill the 12 bytes that follow the 20 name bytes.
        e.firstOrSector = Le32(p + 20);
        e.storedSize = Le32(p + 24);
        e.countOrDecoded = Le32(p + 28);
    }
    return true;
}

bool SafIndex::ParseEntries6(const uint8_t* table, const uint8_t* names, size_t namesSize) {
    m_names.reserve(namesSize + m_entries.size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const uint8_t* p = table + i * kEntry6;
        SafEntry& e = m_entries[i];
        // The top bit marks a folder, and the low 31 bits are the name's byte offset in the table.
        uint32_t word = Le32(p);
        e.isDir = (word & 0x80000000u) != 0;
        size_t at = word & 0x7FFFFFFFu;
        if (at >= namesSize) {
            return false;
        }
        // A name runs to its zero, or to the table's end when the zero is missing. Names
        // may share bytes of the table, so only a bound per name keeps the converted
        // names near the table's size.
        size_t len = 0;
        // With a 10-byte table and at = 7, three non-zero bytes give len 3 with no terminator. The
        // 511th non-zero byte makes the index corrupt.
        while (at + len < namesSize && names[at + len] != 0) {
            if (++len > kMaxName6) {
                return false;
            }
        }
        std::u16string name =
            DecodeName(std::string_view(reinterpret_cast<const char*>(names + at), len));
        // Offsets and lengths count converted characters, which differ from byte counts for CP932
        // names.
        e.nameOffset = static_cast<uint32_t>(m_names.size());
        e.nameLength = static_cast<uint32_t>(name.size());
        m_names.append(name);
        m_names.push_back(u'\0');
        e.firstOrSector = Le32(p + 4);
        e.storedSize = Le32(p + 8);
        e.countOrDecoded = Le32(p + 12);
    }
    return true;
}

std::u16string_view SafIndex::Name(size_t i) const {
    const SafEntry& e = m_entries[i];
    return std::u16string_view(m_names).substr(e.nameOffset, e.nameLength);
}

bool SafIndex::Children(size_t dir, size_t& first, size_t& count) const {
    const SafEntry& e = m_entries[dir];
    first = e.firstOrSector;
    count = e.countOrDecoded;
    // The root counts as a folder whatever its flag says. For a file, the two fields hold a sector
    // and a decoded size, not a range.
    if (!e.isDir && dir != 0) {
        return false;
    }
    // Written as a subtraction so the check cannot overflow: with 5 entries and first 3, count may
    // be at most 2.
    return first <= m_entries.size() && count <= m_entries.size() - first;
}

int SafIndex::FindChild(size_t dir, std::u16string_view name) const {
    size_t first = 0;
    size_t count = 0;
    if (!Children(dir, first, count)) {
        return -1;
    }
    // The scan is linear, and the first matching name wins when names repeat.
    for (size_t i = first; i < first + count; ++i) {
        if (EqualsIgnoreAsciiCase(Name(i), name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int SafIndex::Lookup(std::u16string_view path) const {
    if (path.size() >= 2 && path[1] == u':') {
        path.remove_prefix(2);
    }
    size_t cut = path.find_last_of(u"/\\");
    // "data\img/a.png" splits into dir "data\img/" and name "a.png". dir keeps its trailing
    // separator.
    std::u16string_view dir = cut == std::u16string_view::npos ? u"" : path.substr(0, cut + 1);
    std::u16string_view name = cut == std::u16string_view::npos ? path : path.substr(cut + 1);
    if (m_nLayout == 6 && (dir == u"./" || dir == u".\\")) {
        dir = u"";
    }
    size_t current = 0;
    while (!dir.empty()) {
        size_t len = 0;
        // Empty components from doubled separators are skipped. A component that names a file ends
        // the lookup with -1.
        while (len < dir.size() && !IsSeparator(dir[len])) {
            ++len;
        }
        if (len > 0) {
            int found = FindChild(current, dir.substr(0, len));
            if (found < 0 || !m_entries[found].isDir) {
                return -1;
            }
            current = static_cast<size_t>(found);
        }
        // The separator after each component is dropped as well; a final piece without one removes
        // only itself.
        dir.remove_prefix(len < dir.size() ? len + 1 : len);
    }
    // The result may be a folder as well as a file.
    return FindChild(current, name);
}

bool SafIndex::IsTree() const {
    struct Dir {
        size_t index;
        size_t prefix; // the length of the folder's path and its "/"
    };
    size_t n = m_entries.size();
    std::vector<bool> listed(n, false);
    // The root is marked from the start. Any range that holds index 0 must begin at 0, which the
    // range check refuses.
    listed[0] = true;
    std::vector<Dir> dirs{{0, 0}};
    while (!dirs.empty()) {
        Dir d = dirs.back();
        dirs.pop_back();
        size_t first = m_entries[d.index].firstOrSector;
        size_t count = m_entries[d.index].countOrDecoded;
        // An empty folder's first index means nothing.
        if (count == 0) {
            continue;
        }
        // A first index of 0 would list the root as a child of some folder.
        if (first == 0 || first > n || count > n - first) {
            return false;
        }
        for (size_t i = first; i < first + count; ++i) {
            // Folder "img" under the root gives length 3 and a child prefix of 4, so "img/a.png"
            // has length 9. An entry listed twice is refused, which rules out cycles. Entries that
            // no folder lists are never checked, and no walk reaches them.
            size_t length = d.prefix + m_entries[i].nameLength;
            if (listed[i] || length > kMaxPath) {
                return false;
            }
            listed[i] = true;
            if (m_entries[i].isDir) {
                dirs.push_back({i, length + 1});
            }
        }
    }
    return true;
}

bool SafIndex::Walk(const Visitor& visit) const {
    struct Frame {
        size_t next;
        size_t end;
        size_t prefix; // the length of the folder's path and its "/"
    };
    if (m_entries.empty()) {
        return true;
    }
    // The index is a tree (Read checks it), so each entry comes up once and one path
    // buffer, cut back to the folder's prefix for each child, serves the whole walk.
    std::u16string path;
    std::vector<Frame> stack;
    size_t first = 0;
    size_t count = 0;
    // When the root's range is invalid, nothing is visited.
    if (Children(0, first, count)) {
        stack.push_back({first, first + count, 0});
    }
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.end) {
            stack.pop_back();
            continue;
        }
        size_t i = top.next++;
        // Cutting the buffer back to the prefix turns "img/a.png" into "img/" before the next
        // sibling's name is appended.
        path.resize(top.prefix);
        path += Name(i);
        if (!visit(path, i)) {
            return false;
        }
        // A folder with no children is still visited, but no frame is pushed for it.
        if (m_entries[i].isDir && Children(i, first, count) && count > 0) {
            path.push_back(u'/');
            stack.push_back({first, first + count, path.size()});
        }
    }
    return true;
}

void SafIndex::Enumerate(ArchiveEntryList& list) const {
    // Only files are listed. The offset is sector × 2048 formed in 32 bits and counted from the
    // archive's start, without start itself: sector 3 gives 6144.
    Walk([&](std::u16string_view path, size_t i) {
        const SafEntry& e = m_entries[i];
        if (!e.isDir) {
            list.push_back({std::u16string(path.substr(0, kEnumeratePath)), e.storedSize,
                            int64_t(uint32_t(e.firstOrSector * kSector)), e.countOrDecoded, false});
        }
        return true;
    });
}

const SafIndex* SafIndexOf(IArchive* archive) {
    // CArchive6Base is tried first, then CArchive5.
    if (auto* v6 = dynamic_cast<CArchive6Base*>(archive)) {
        return &v6->Index();
    }
    if (auto* v5 = dynamic_cast<CArchive5*>(archive)) {
        return &v5->Index();
    }
    return nullptr;
}

ComPtr<IArchiveFile> OpenSafEntry(IArchive* archive, size_t index, std::u16string_view path) {
    const SafIndex* safIndex = SafIndexOf(archive);
    if (!safIndex || index >= safIndex->Count()) {
        return nullptr;
    }
    const SafEntry& entry = safIndex->Entry(index);
    // The member is opened only for CArchive6 and CArchive5 objects; any other archive yields
    // nothing even when it has an index.
    if (auto* v6 = dynamic_cast<CArchive6*>(archive)) {
        return OpenSafMember(archive, path, v6->HostPath(), v6->Start(), entry);
    }
    if (auto* v5 = dynamic_cast<CArchive5*>(archive)) {
        return OpenSafMember(archive, path, v5->HostPath(), v5->Start(), entry);
    }
    return nullptr;
}

ComPtr<ICompressedFile> OpenSafEntryDecoded(IArchive* archive, size_t index,
                                            std::u16string_view path) {
    ComPtr<IArchiveFile> file = OpenSafEntry(archive, index, path);
    if (!file) {
        return nullptr;
    }
    const SafIndex* safIndex = SafIndexOf(archive);
    // LZSS applies only to layout 6 with flag bit 1 set. safIndex is not null here because
    // OpenSafEntry succeeded.
    bool lzss = safIndex->Layout() == 6 && (safIndex->Flags() & 2) != 0;
    return MakeSafDecoder(file.Get(), safIndex->Entry(index).countOrDecoded, lzss);
}

ComPtr<ICompressedFile> MakeSafDecoder(IArchiveFile* file, uint32_t decodedSize, bool lzss) {
    if (!file) {
        return nullptr;
    }
    uint64_t stored = static_cast<uint64_t>(file->GetSize());
    // A decoded size of 0 means stored as is, read at the stored size.
    if (decodedSize == 0) {
        return CFlatFile::Create(file, static_cast<int64_t>(stored));
    }
    // LZSS yields at most 144 bytes per 17 input bytes (eight 18-byte references and their
    // flag byte); deflate at most about 1032 bytes per input byte.
    uint64_t limit = lzss ? stored * 9 + 18 : stored * 1040 + 4096;
    if (decodedSize > limit) {
        return nullptr;
    }
    return lzss ? CEggFile::Create(file, decodedSize) : CZipFile::Create(file, decodedSize);
}

ComPtr<IArchiveFile> OpenSafMember(IArchive* owner, std::u16string_view name,
                                   const std::string& hostPath, uint32_t start,
                                   const SafEntry& entry) {
    // Folder entries have no data to open.
    if (entry.isDir) {
        return nullptr;
    }
    return CArchiveFile::Create(owner, name, HostFile::OpenRead(hostPath),
                                SafIndex::DataOffset(start, entry), entry.storedSize);
}

} // namespace velmor
