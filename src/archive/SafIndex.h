// The index of a SAF archive, read once when the archive opens and read-only after:
// one record per entry and one buffer of converted names (two allocations).
//
// Both layouts share it. Entry 0 is the root directory; the children of a directory are
// the entries first ... first + count - 1. A file's data lies at the archive's start plus
// sector x 2048 (formed in 32 bits) and is stored size bytes long; a decoded size of 0
// means stored as is.
#pragma once

#include "archive/HostFile.h"
#include "archive/IArchive.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

struct SafEntry {
    uint32_t nameOffset = 0; // in characters, inside the name buffer
    uint32_t nameLength = 0;
    bool isDir = false;
    uint32_t firstOrSector = 0;
    uint32_t storedSize = 0;
    uint32_t countOrDecoded = 0;
};

class SafIndex {
public:
    static constexpr uint32_t kSector = 2048;
    static constexpr size_t kHeader5 = 4;
    static constexpr size_t kHeader6 = 8;
    static constexpr size_t kEntry5 = 32;
    static constexpr size_t kEntry6 = 16;
    static constexpr size_t kName5 = 20;
    // No file system holds a name of more than 255 characters, at most 510 bytes in CP932.
    static constexpr size_t kMaxName6 = 510;
    // The longest member path (folders, separators and name) an archive may hold: more
    // than any real folder tree gives, and it bounds what a listing builds per entry.
    static constexpr size_t kMaxPath = 4096;
    // The longest path Enumerate reports; longer ones are cut.
    static constexpr size_t kEnumeratePath = 259;

    // Reads the index of an archive of the given layout (5 or 6) that starts at start in
    // host. Counts and sizes are checked against the file's size before anything is
    // allocated; nothing when the header or a table cannot be read in full or is corrupt.
    // The folders reachable from the root must form a tree: a folder whose children run
    // past the table, include the root or an entry that another folder already lists, a
    // name longer than kMaxName6 bytes or a path longer than kMaxPath makes it corrupt, so
    // every walk over the index visits each entry once.
    static std::optional<SafIndex> Read(const HostFile& host, uint32_t start, int layout);

    int Layout() const { return m_nLayout; }
    uint8_t Flags() const { return m_nFlags; }
    uint32_t NameTableSize() const { return m_nNameTableSize; }
    size_t Count() const { return m_entries.size(); }
    const SafEntry& Entry(size_t i) const { return m_entries[i]; }
    std::u16string_view Name(size_t i) const;
    // The host offset of a file entry's data for an archive starting at start.
    static uint32_t DataOffset(uint32_t start, const SafEntry& e) {
        return start + e.firstOrSector * kSector;
    }

    // Resolves a path to an entry index, or -1. Components match without regard to ASCII
    // case; "/" and "\" both separate; a drive prefix is dropped; in the newer layout a
    // directory part of exactly "./" counts as empty. Only directories are descended.
    int Lookup(std::u16string_view path) const;
    // Every file member, directories walked depth-first where they stand; paths longer
    // than kEnumeratePath characters are cut.
    void Enumerate(ArchiveEntryList& list) const;
    // Calls visit(path, entry index) for every entry reachable from the root, folders
    // before their contents, in the order of Enumerate; the path joins folder names with
    // "/". Stops when visit returns false, and then returns false.
    using Visitor = std::function<bool(std::u16string_view path, size_t index)>;
    bool Walk(const Visitor& visit) const;

private:
    bool ParseEntries5(const uint8_t* table);
    bool ParseEntries6(const uint8_t* table, const uint8_t* names, size_t namesSize);
    bool IsTree() const;
    // The children of directory entry dir, or an empty range when the index is corrupt.
    bool Children(size_t dir, size_t& first, size_t& count) const;
    int FindChild(size_t dir, std::u16string_view name) const;

    int m_nLayout = 6;
    uint8_t m_nFlags = 0;
    uint32_t m_nNameTableSize = 0;
    std::vector<SafEntry> m_entries;
    std::u16string m_names;
};

// The decoder for a member of a SAF archive: CFlatFile for decoded size 0, else CZipFile,
// or CEggFile when lzss is set. Nothing when the decoded size is more than the method
// could produce from the stored bytes (a corrupt index must not size an allocation).
ComPtr<ICompressedFile> MakeSafDecoder(IArchiveFile* file, uint32_t decodedSize, bool lzss);

// The index of a SAF archive of either layout, or nullptr for any other archive.
const SafIndex* SafIndexOf(IArchive* archive);
// Entry index of such an archive as a raw member and with its decoder, found without a
// lookup (path names the member, as OpenFile would). Nothing for a folder entry or any
// other archive.
ComPtr<IArchiveFile> OpenSafEntry(IArchive* archive, size_t index, std::u16string_view path);
ComPtr<ICompressedFile> OpenSafEntryDecoded(IArchive* archive, size_t index,
                                            std::u16string_view path);

// A raw member of a SAF archive: a new descriptor on the host file, positioned at the
// entry's data. Nothing for a directory entry or when the host cannot be opened.
ComPtr<IArchiveFile> OpenSafMember(IArchive* owner, std::u16string_view name,
                                   const std::string& hostPath, uint32_t start,
                                   const SafEntry& entry);

} // namespace velmor
