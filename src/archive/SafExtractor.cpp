#include "archive/SafExtractor.h"

#include "archive/ArchiveLoad.h"
#include "archive/CArchive5.h"
#include "archive/CArchive6.h"
#include "lib/Text.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velmor {

namespace fs = std::filesystem;

namespace {

// The listing with directories when the archive is a SAF archive, so that empty folders
// come back too; other archives list their files only.
void ListAll(IArchive* archive, ArchiveEntryList& list) {
    list.clear();
    if (auto* v6 = dynamic_cast<CArchive6Base*>(archive)) {
        v6->Index().Enumerate(list, true);
    } else if (auto* v5 = dynamic_cast<CArchive5*>(archive)) {
        v5->Index().Enumerate(list, true);
    } else {
        archive->Enumerate(list);
    }
}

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

} // namespace

bool SafExtractor::IsSafeMemberPath(std::u16string_view path) {
    if (path.empty() || path[0] == u'/' || path[0] == u'\\' ||
        (path.size() >= 2 && path[1] == u':')) {
        return false;
    }
    size_t pos = 0;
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

bool SafExtractor::WriteMember(IArchive* archive, const ArchiveEntryInfo& entry,
                               const fs::path& dir, std::string& error) {
    std::string rel = Utf16ToUtf8(entry.path);
    for (char& c : rel) {
        if (c == '\\') {
            c = '/';
        }
    }
    fs::path target = dir / rel;
    std::error_code ec;
    fs::create_directories(entry.isDirectory ? target : target.parent_path(), ec);
    if (ec) {
        error = target.string() + ": cannot create the folder (" + ec.message() + ")";
        return false;
    }
    if (entry.isDirectory) {
        return true;
    }
    uint64_t size = 0;
    LoadedBuffer data(static_cast<uint8_t*>(LoadArchiveFile(archive, entry.path, nullptr, &size)));
    if (!data) {
        error = rel + ": the member is corrupt and does not decode";
        return false;
    }
    // A link planted in the folder must not redirect the write elsewhere.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = target.string() + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    bool ok = WriteAll(fd, data.get(), size);
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        error = target.string() + ": cannot be written (" + std::strerror(errno) + ")";
    }
    return ok;
}

bool SafExtractor::Extract(IArchive* archive, const fs::path& dir, std::string& error) {
    ArchiveEntryList list;
    ListAll(archive, list);
    for (const ArchiveEntryInfo& e : list) {
        if (!IsSafeMemberPath(e.path)) {
            error = Utf16ToUtf8(e.path) +
                    ": the member's name is absolute or climbs out of the folder; nothing "
                    "was extracted";
            return false;
        }
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        error = dir.string() + ": cannot create the folder (" + ec.message() + ")";
        return false;
    }
    for (const ArchiveEntryInfo& e : list) {
        if (!WriteMember(archive, e, dir, error)) {
            return false;
        }
    }
    return true;
}

} // namespace velmor
