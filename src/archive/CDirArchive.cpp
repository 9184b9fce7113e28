/*
 * Presents a host folder as an archive. Create resolves the folder to an absolute path that ends
 * in a slash. Each member path is then resolved one component at a time under that root, matching
 * names without regard to ASCII case, and opened as a member that covers the whole host file.
 * Members count as stored, nested archives are read as version 6, and the folder lists no entries.
 */
#include "archive/CDirArchive.h"

#include "archive/CArchive6.h"
#include "archive/CArchiveFile.h"
#include "archive/CFlatFile.h"
#include "archive/CMappingFile.h"
#include "lib/Text.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace velmor {

namespace {

// The entry of folder dir whose name equals name without regard to ASCII case: the exact
// spelling first, else the smallest matching name, so the choice never depends on the
// order the file system lists entries in. UTF-8 bytes above 0x7F are never folded.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& name) {
    struct stat st {};
    // lstat does not follow a link, so a link with the exact name counts as found even when its
    // target is missing.
    if (::lstat((dir + name).c_str(), &st) == 0) {
        return name;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
    if (!d) {
        return std::nullopt;
    }
    std::optional<std::string> best;
    while (const dirent* ent = ::readdir(d.get())) {
        std::string_view candidate(ent->d_name);
        // Example: asked for "bgm" in a folder holding "BGM" and "Bgm", the byte comparison picks
        // "BGM", since 'G' sorts before 'g'.
        if (EqualsIgnoreAsciiCase(candidate, name) && (!best || candidate < *best)) {
            best = std::string(candidate);
        }
    }
    return best;
}

} // namespace

CDirArchive::CDirArchive(std::string root) : m_strRootPath(std::move(root)) {
    m_strRoot = Utf8ToUtf16(m_strRootPath);
}

ComPtr<IArchive> CDirArchive::Create(std::u16string_view directory) {
    // An empty name means the working folder.
    std::string path = directory.empty() ? std::string(".") : Utf16ToUtf8(directory);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    char resolved[PATH_MAX];
    struct stat st {};
    // realpath makes the root absolute, with links and dots resolved; anything that is not an
    // existing folder gives none.
    if (!::realpath(path.c_str(), resolved) || ::stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
        return nullptr;
    }
    std::string root(resolved);
    // The trailing slash lets Resolve append the first component directly.
    if (root.back() != '/') {
        root.push_back('/');
    }
    return ComPtr<IArchive>::Adopt(new CDirArchive(std::move(root)));
}

int32_t CDirArchive::QueryInterface(uint32_t iid, void** out) {
    if (!out) {
        return kQiNoInterface;
    }
    *out = nullptr;
    if (iid != kIidUnknown && iid != kIidArchive) {
        return kQiNoInterface;
    }
    AddRef();
    *out = static_cast<IArchive*>(this);
    return kQiOk;
}

std::optional<std::string> CDirArchive::Resolve(std::u16string_view path) const {
    std::string rest = Utf16ToUtf8(path);
    std::string current = m_strRootPath;
    bool atRoot = true;
    size_t pos = 0;
    // The <= also reads the component after the last separator; an empty path or a path made only
    // of separators yields the root itself.
    while (pos <= rest.size()) {
        size_t end = rest.find_first_of("/\\", pos);
        if (end == std::string::npos) {
            end = rest.size();
        }
        std::string component = rest.substr(pos, end - pos);
        pos = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        // ".." would climb out of the root; a zero byte would cut the name short.
        if (component == ".." || component.find('\0') != std::string::npos) {
            return std::nullopt;
        }
        // Example: with root "/g/" and path "BGM\title.ogg", a folder spelled "bgm" gives
        // "/g/bgm", then "/g/bgm/title.ogg".
        if (!atRoot) {
            current.push_back('/');
        }
        std::optional<std::string> found = FindEntry(current, component);
        if (!found) {
            return std::nullopt;
        }
        current += *found;
        atRoot = false;
    }
    return current;
}

ComPtr<IArchiveFile> CDirArchive::OpenFile(std::u16string_view path) {
    std::optional<std::string> file = Resolve(path);
    if (!file) {
        return nullptr;
    }
    HostFile host = HostFile::OpenRead(*file);
    int64_t size = host.Size();
    // The member spans the whole host file from offset 0; Create gives none when the file could
    // not be opened.
    return CArchiveFile::Create(this, path, std::move(host), 0, size);
}

ComPtr<IMappingFile> CDirArchive::OpenMapping(std::u16string_view path) {
    ComPtr<IArchiveFile> file = OpenFile(path);
    return file ? CMappingFile::Create(file.Get()) : nullptr;
}

ComPtr<IArchive> CDirArchive::OpenArchive(std::u16string_view path) {
    std::optional<std::string> file = Resolve(path);
    return file ? CArchive6::Open(*file, 0) : nullptr;
}

ArchiveEntryList& CDirArchive::Enumerate(ArchiveEntryList& list) {
    // A folder lists no entries.
    list.clear();
    return list;
}

ComPtr<ICompressedFile> CDirArchive::OpenCompressedFile(std::u16string_view path) {
    ComPtr<IArchiveFile> file = OpenFile(path);
    // Files in a folder are taken as stored, so the decoded size is the file size.
    return file ? CFlatFile::Create(file.Get(), file->GetSize()) : nullptr;
}

ComPtr<IArchive> CreateDirArchive(std::u16string_view directory) {
    return CDirArchive::Create(directory);
}

} // namespace velmor
