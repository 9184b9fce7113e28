// One instance only: an exclusive lock on a file in the user data folder, held while
// the game runs. The lock goes with the process, so a crashed game never blocks the
// next start.
#pragma once

#include <string>

namespace velmor {

class InstanceLock {
public:
    enum class Result {
        Acquired, // this is the only instance
        Held,     // another instance holds the lock
        Failed,   // the lock file cannot be opened; the game runs unguarded
    };

    InstanceLock() = default;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    // Takes the lock on `path` without waiting; creates the file when it is missing.
    Result Acquire(const std::string& path);
    // Lets go of the lock; nothing when it is not held.
    void Release();

private:
    int m_fd = -1;
};

} // namespace velmor
