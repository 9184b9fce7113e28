#include "archive/HostFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor {

HostFile& HostFile::operator=(HostFile&& o) noexcept {
    if (this != &o) {
        Close();
        m_fd = std::exchange(o.m_fd, -1);
    }
    return *this;
}

HostFile HostFile::OpenRead(const std::string& path) {
    // Only regular files hold data to read: a FIFO would block the open (and so the
    // game's start) until some writer came, and a device could hand out endless bytes.
    // The type is checked before the open, and again on what was opened, which a
    // non-blocking open reaches without waiting should the path change in between.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return HostFile();
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return HostFile();
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return HostFile();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Members are read at scattered offsets, as the engine jumps between them.
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    return HostFile(fd);
}

void HostFile::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

int64_t HostFile::Size() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

uint64_t HostFile::ReadAt(int64_t offset, void* buffer, uint64_t count) const {
    if (m_fd < 0 || offset < 0) {
        return 0;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    while (done < count) {
        uint64_t want = count - done;
        if (want > (1u << 30)) {
            want = 1u << 30;
        }
        ssize_t got = ::pread(m_fd, out + done, want, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<uint64_t>(got);
    }
    return done;
}

bool HostPathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace velmor
