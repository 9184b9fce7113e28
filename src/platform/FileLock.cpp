#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace velmor {

FileLock::~FileLock() {
    Unlock();
}

FileLock::Result FileLock::Acquire(const std::string& path) {
    Unlock();
    // A link planted in place of the lock file is not followed: the lock would create or
    // lock whatever it points at.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return Result::Failed;
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? Result::Held : Result::Failed;
    }
    m_fd = fd;
    return Result::Acquired;
}

void FileLock::Unlock() {
    if (m_fd >= 0) {
        close(m_fd); // closing the only descriptor drops the lock
        m_fd = -1;
    }
}

} // namespace velmor
