// An exclusive lock on a file, taken without waiting and held until Unlock or the lock's
// end. The system drops it with the process, so a holder that crashed never blocks the
// next one.
#pragma once

#include <string>

namespace velmor {

class FileLock {
public:
    enum class Result {
        Acquired, // the lock is ours
        Held,     // another holder has it
        Failed,   // the file cannot be opened or locked
    };

    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Takes the lock on `path` (UTF-8), creating the file when it is missing; a lock
    // held before is let go first.
    Result Acquire(const std::string& path);
    // Lets go of the lock; nothing when none is held.
    void Unlock();
    bool Locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace velmor
