// Undoes what a scope did when the scope is left, however it is left: at its end, by a
// return, or by an error or an abort passing through. The one way the engine cleans up on
// unwinding.
//
// A cleanup that fails while an error unwinds the scope gives way to that error, which is
// the one to report; one that fails as the scope ends normally raises as any statement there
// would.
#pragma once

#include <exception>
#include <utility>

namespace velmor {

template <typename Cleanup> class ScopeExit {
public:
    explicit ScopeExit(Cleanup cleanup)
        : m_cleanup(std::move(cleanup)), m_unwinding(std::uncaught_exceptions()) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    ~ScopeExit() noexcept(false) {
        if (std::uncaught_exceptions() == m_unwinding) {
            m_cleanup();
            return;
        }
        try {
            m_cleanup();
        } catch (...) {
            // The error that is unwinding the scope is the one to report.
        }
    }

private:
    Cleanup m_cleanup;
    int m_unwinding; // errors already in flight when the scope began
};

} // namespace velmor
