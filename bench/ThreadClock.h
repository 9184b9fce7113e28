// The thread's processor time: other programs on a shared machine do not count. The
// benchmarks that time their subject and its reference in the same iteration use it.
#pragma once

#include <ctime>

namespace velmor::bench {

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace velmor::bench
