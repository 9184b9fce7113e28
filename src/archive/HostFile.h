// A read-only POSIX file descriptor with 64-bit positional reads; the one door of the
// resource layer to the file system.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace velmor {

class HostFile {
public:
    HostFile() = default;
    explicit HostFile(int fd) : m_fd(fd) {}
    HostFile(HostFile&& o) noexcept : m_fd(std::exchange(o.m_fd, -1)) {}
    HostFile& operator=(HostFile&& o) noexcept;
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;
    ~HostFile() { Close(); }

    // Opens an existing regular file for reading (UTF-8 path); an invalid file on failure
    // and for anything else (a folder, a FIFO, a device), without blocking on it.
    static HostFile OpenRead(const std::string& path);
    bool Valid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }
    void Close();
    // The file's size, or -1.
    int64_t Size() const;
    // Reads up to count bytes at offset, retrying interrupted and partial reads; returns
    // the number of bytes read (short at the end of the file or on an error).
    uint64_t ReadAt(int64_t offset, void* buffer, uint64_t count) const;
    // True when exactly count bytes were read at offset.
    bool ReadFullAt(int64_t offset, void* buffer, uint64_t count) const {
        return ReadAt(offset, buffer, count) == count;
    }

private:
    int m_fd = -1;
};

// True when the file system reports an entry (file or directory) at the UTF-8 path.
bool HostPathExists(const std::string& path);

} // namespace velmor
