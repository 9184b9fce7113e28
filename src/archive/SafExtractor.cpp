/*
 * Unpacks an archive's members into a folder on disk. Extract first checks every member name,
 * either through the SAF index's Walk or through the archive's own entry list, and writes nothing
 * if any name fails. It then opens the target folder and visits the members a second time, passing
 * each one to WriteEntry. WriteEntry creates folders through TargetFolder::OpenFolder, or loads a
 * member's data through LoadEntry or LoadMember and writes it through TargetFolder::WriteFile. One
 * TargetFolder holds the root descriptor and one cached subfolder for the whole run. The first
 * failure stops the run and leaves its message in error; members already written stay on disk.
 */
#include "archive/SafExtractor.h"

#include "archive/SafIndex.h"
#include "lib/Text.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor {

namespace fs = std::filesystem;

namespace {

// Loops because one write call may store fewer bytes than asked. A call interrupted by a signal
// (EINTR) is retried, and any other failure or a zero result returns false.
bool WriteAll(int fd, const uint8_t* data, uint64_t size) {
    while (size > 0) {
        ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        data += put;
        size -= static_cast<uint64_t>(put);
    }
    return true;
}

// Builds the system's text for an errno value in parentheses, to be appended to a message.
std::string Reason(int error) {
    return std::string(" (") + std::strerror(error) + ")";
}

// A SAF entry's name is one path component: a separator inside it would make the
// member land elsewhere than the index puts it.
bool IsSafeName(std::u16string_view name) {
    // The view is built with an explicit length of three so that it holds '/', '\' and a NUL
    // character. A plain literal would stop at the NUL.
    return !name.empty() && name != u"." && name != u".." &&
           name.find_first_of(std::u16string_view(u"/\\\0", 3)) == std::u16string_view::npos;
}

// The folder members are written into. Every folder below it is entered one component
// at a time relative to the one above, never through a symbolic link, and files are
// created afresh beside what they replace, so neither a planted link nor a hard link
// can carry a write outside.
class TargetFolder {
public:
    // Takes ownership of the root descriptor, which the destructor closes; dir is used only to
    // name paths in messages.
    TargetFolder(int root, fs::path dir) : m_root(root), m_dir(std::move(dir)) {}
    ~TargetFolder() {
        ForgetFolder();
        ::close(m_root);
    }
    // Copying is forbidden because two copies would close the same descriptors twice.
    TargetFolder(const TargetFolder&) = delete;
    TargetFolder& operator=(const TargetFolder&) = delete;

    // The folder at rel ("a/b", "" for the target itself), created when missing.
    int OpenFolder(const std::string& rel, std::string& error) {
        // The root is returned without touching the cache, and no caller may close it.
        if (rel.empty()) {
            return m_root;
        }
        // Consecutive files such as "img/a.png" and "img/b.png" open "img" only once.
        if (m_nFolder >= 0 && rel == m_strFolder) {
            return m_nFolder;
        }
        int current = m_root;
        size_t pos = 0;
        // A subfolder of the one kept open is entered from there, as a walk goes down.
        size_t kept = m_strFolder.size();
        // With "img" cached and rel "img/sub", the walk starts from the cached descriptor at pos
        // 4. The '/' test stops "imgs/x" from matching the prefix "img". Setting m_nFolder to -1
        // hands the descriptor to the loop, so ForgetFolder does not close it.
        if (m_nFolder >= 0 && rel.size() > kept && rel.compare(0, kept, m_strFolder) == 0 &&
            rel[kept] == '/') {
            current = m_nFolder;
            pos = kept + 1;
            m_nFolder = -1;
        }
        // In any other case the cached folder is closed, and the walk starts at the root from pos
        // 0.
        ForgetFolder();
        while (pos < rel.size()) {
            size_t end = std::min(rel.find('/', pos), rel.size());
            int next = Enter(current, rel.substr(pos, end - pos), rel.substr(0, end), error);
            // Each intermediate descriptor is closed once the next one is open, and the root is
            // never closed here. After a failure nothing below the root stays open and the cache
            // is empty.
            if (current != m_root) {
                ::close(current);
            }
            if (next < 0) {
                return -1;
            }
            current = next;
            pos = end + 1;
        }
        // Members of one folder come one after another: keep it open for the next.
        m_nFolder = current;
        m_strFolder = rel;
        return current;
    }

    bool WriteFile(const std::string& rel, const uint8_t* data, uint64_t size, std::string& error) {
        // "img/a.png" splits into folder "img" and name "a.png"; a name without '/' goes into the
        // root.
        size_t cut = rel.rfind('/');
        std::string name = cut == std::string::npos ? rel : rel.substr(cut + 1);
        int folder = OpenFolder(cut == std::string::npos ? "" : rel.substr(0, cut), error);
        if (folder < 0) {
            return false;
        }
        int fd = -1;
        // O_EXCL with O_NOFOLLOW only ever creates a new file; it never opens an existing file or
        // follows a final link. When the name already exists, the loop inspects it, removes a
        // regular file and tries once more.
        for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
            fd = ::openat(folder, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd >= 0) {
                break;
            }
            int why = errno;
            struct stat st {};
            // AT_SYMLINK_NOFOLLOW examines the name itself, so a link is reported as a link rather
            // than as whatever it points at.
            if (why != EEXIST || ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                error = Shown(rel) + ": cannot be written" + Reason(why);
                return false;
            }
            if (S_ISLNK(st.st_mode)) {
                error = LinkMessage(Shown(rel));
                return false;
            }
            if (!S_ISREG(st.st_mode)) {
                error = Shown(rel) + ": already there and not a regular file";
                return false;
            }
            // Unlinking removes only this name, so a hard link elsewhere keeps its data, and the
            // retry creates a new file. ENOENT is accepted because the name may have gone in the
            // meantime.
            if (::unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
                error = Shown(rel) + ": cannot be replaced" + Reason(errno);
                return false;
            }
        }
        // This is reached only when the second attempt also found the name in place.
        if (fd < 0) {
            error = Shown(rel) + ": cannot be written" + Reason(EEXIST);
            return false;
        }
        bool ok = WriteAll(fd, data, size);
        // errno is saved before close can overwrite it. A close failure replaces the reason only
        // when the write itself succeeded, so the first failure is the one reported.
        int why = errno;
        if (::close(fd) != 0 && ok) {
            ok = false;
            why = errno;
        }
        if (!ok) {
            error = Shown(rel) + ": cannot be written" + Reason(why);
        }
        return ok;
    }

private:
    // The file or folder at rel as messages name it.
    std::string Shown(const std::string& rel) const { return (m_dir / rel).string(); }

    static std::string LinkMessage(const std::string& shown) {
        return shown + ": a symbolic link inside the target folder; nothing is written "
                       "through it";
    }

    // The folder name inside parent, made when missing; -1 with a message naming rel
    // (the path of that folder below the target) for a link or anything not a folder.
    int Enter(int parent, const std::string& name, const std::string& rel, std::string& error) {
        int why = 0;
        // A missing folder is made and then opened a second time. mkdirat's EEXIST is accepted
        // because something may have appeared in between, and that second open decides whether it
        // is a folder.
        for (int attempt = 0; attempt < 2; ++attempt) {
            int fd =
                ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd >= 0) {
                return fd;
            }
            why = errno;
            if (why != ENOENT) {
                break;
            }
            if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) {
                error = Shown(rel) + ": cannot create the folder" + Reason(errno);
                return -1;
            }
        }
        struct stat st {};
        // Examining the name itself lets a link be reported as a link, whatever errno openat gave.
        // ENOTDIR otherwise means a file or some other non-folder.
        if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            error = LinkMessage(Shown(rel));
        } else if (why == ENOTDIR) {
            error = Shown(rel) + ": already there and not a folder";
        } else {
            error = Shown(rel) + ": cannot open the folder" + Reason(why);
        }
        return -1;
    }

    // Empties the cache, so OpenFolder's fast path cannot match a descriptor that has been closed.
    void ForgetFolder() {
        if (m_nFolder >= 0) {
            ::close(m_nFolder);
        }
        m_nFolder = -1;
        m_strFolder.clear();
    }

    int m_root;
    fs::path m_dir;
    // -1 when no subfolder is cached; m_strFolder then holds the empty string.
    int m_nFolder = -1;
    std::string m_strFolder;
};

} // namespace

// The member is opened twice. The raw open compares the bytes the archive actually holds against
// the stored size in the index, refusing a member whose data runs past the archive's end. The
// second open builds the decoder.
LoadedBuffer SafExtractor::LoadEntry(IArchive* archive, size_t i, std::u16string_view path,
                                     uint64_t& size, std::string& error) {
    const SafEntry& entry = SafIndexOf(archive)->Entry(i);
    ComPtr<IArchiveFile> raw = OpenSafEntry(archive, i, path);
    // With a stored size of 5000 and only 3000 bytes present, the message reads "holds 3000 of its
    // 5000 bytes". A null raw member skips this check, and the decoded open below reports it.
    if (raw && raw->GetSize() < entry.storedSize) {
        error = Utf16ToUtf8(path) + ": the member is cut short: the archive holds " +
                std::to_string(raw->GetSize()) + " of its " + std::to_string(entry.storedSize) +
                " bytes";
        return nullptr;
    }
    ComPtr<ICompressedFile> file = OpenSafEntryDecoded(archive, i, path);
    uint64_t n = file ? static_cast<uint64_t>(file->GetSize()) : 0;
    // An empty member still gets a one-byte allocation, so its buffer is not null and is not taken
    // for a failure. A decode must produce exactly n bytes.
    LoadedBuffer data(file ? static_cast<uint8_t*>(std::malloc(n ? n : 1)) : nullptr);
    if (!data || file->Decompress(data.get()) != n) {
        error = Utf16ToUtf8(path) + ": not a file, or corrupt and does not decode";
        return nullptr;
    }
    size = n;
    return data;
}

namespace {

// Writes one entry: a folder (made) or a file (decoded and written); index is the entry's
// in a SAF archive, or -1 to look path up.
bool WriteEntry(IArchive* archive, TargetFolder& target, std::u16string_view path, bool isDir,
                int index, std::string& error) {
    // Backslashes become '/', because TargetFolder splits paths on '/' only. For archives without
    // an index, IsSafeMemberPath accepted both separators.
    std::string rel = Utf16ToUtf8(path);
    for (char& c : rel) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (isDir) {
        // Opening the folder creates it and every missing parent, so empty folders are extracted
        // too.
        return target.OpenFolder(rel, error) >= 0;
    }
    uint64_t size = 0;
    LoadedBuffer data =
        index >= 0 ? SafExtractor::LoadEntry(archive, static_cast<size_t>(index), path, size, error)
                   : SafExtractor::LoadMember(archive, path, size, error);
    return data && target.WriteFile(rel, data.get(), size, error);
}

} // namespace

bool SafExtractor::IsSafeMemberPath(std::u16string_view path) {
    // A leading separator, or ':' as the second character as in "C:x", marks an absolute or drive
    // path.
    if (path.empty() || path[0] == u'/' || path[0] == u'\\' ||
        (path.size() >= 2 && path[1] == u':')) {
        return false;
    }
    size_t pos = 0;
    // The loop runs while pos <= size, so a trailing separator produces a final empty component.
    // "a/b/" and "a//b" are refused; "a/b" passes. The step past the last component's end leaves
    // the loop.
    while (pos <= path.size()) {
        size_t end = path.find_first_of(u"/\\", pos);
        if (end == std::u16string_view::npos) {
            end = path.size();
        }
        std::u16string_view part = path.substr(pos, end - pos);
        if (part.empty() || part == u"." || part == u".." ||
            part.find(u'\0') != std::u16string_view::npos) {
            return false;
        }
        pos = end + 1;
    }
    return true;
}

LoadedBuffer SafExtractor::LoadMember(IArchive* archive, std::u16string_view path, uint64_t& size,
                                      std::string& error) {
    const SafIndex* index = SafIndexOf(archive);
    // A path the index does not resolve, or any archive without an index, goes to the general
    // loader, which has no stored-size check.
    int i = index ? index->Lookup(path) : -1;
    if (i >= 0) {
        return LoadEntry(archive, static_cast<size_t>(i), path, size, error);
    }
    LoadedBuffer data(static_cast<uint8_t*>(LoadArchiveFile(archive, path, nullptr, &size)));
    if (!data) {
        error = Utf16ToUtf8(path) + ": not a file, or corrupt and does not decode";
    }
    return data;
}

bool SafExtractor::Extract(IArchive* archive, const fs::path& dir, std::string& error) {
    const SafIndex* index = SafIndexOf(archive);
    ArchiveEntryList list;
    // The list is filled only for archives without a SAF index.
    if (!index) {
        archive->Enumerate(list);
    }
    // Every name is checked before anything is written.
    std::u16string unsafe;
    bool safe = true;
    if (index) {
        // Walk stops at the first bad name, and the message shows its full path.
        safe = index->Walk([&](std::u16string_view path, size_t i) {
            // The path joins the names with "/", so checking each name checks it all.
            if (IsSafeMemberPath(index->Name(i)) && IsSafeName(index->Name(i))) {
                return true;
            }
            unsafe = path;
            return false;
        });
    } else {
        for (const ArchiveEntryInfo& e : list) {
            if (!IsSafeMemberPath(e.path)) {
                unsafe = e.path;
                safe = false;
                break;
            }
        }
    }
    if (!safe) {
        error = "'" + Utf16ToUtf8(unsafe) +
                "': unsafe member path, it would leave the target folder (an absolute name, "
                "\"..\" or a separator inside a name); nothing was extracted";
        return false;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    // dir itself is opened as given; the no-link rule applies to what lies below it.
    int root = ec ? -1 : ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        // The message uses create_directories' text when that failed, otherwise errno from open.
        error = dir.string() + ": cannot create the folder" +
                (ec ? " (" + ec.message() + ")" : Reason(errno));
        return false;
    }
    // target owns root from here and closes it on every return path.
    TargetFolder target(root, dir);
    if (index) {
        // Walk yields folders before their contents, so each member's folder is usually the cached
        // one or lies directly below it.
        return index->Walk([&](std::u16string_view path, size_t i) {
            return WriteEntry(archive, target, path, index->Entry(i).isDir, static_cast<int>(i),
                              error);
        });
    }
    for (const ArchiveEntryInfo& e : list) {
        if (!WriteEntry(archive, target, e.path, e.isDirectory, -1, error)) {
            return false;
        }
    }
    return true;
}

} // namespace velmor
