// A view made for the length of a scope: destroyed when the scope ends, also when a frame
// raises the abort exception, so that nothing a screen added outlives it.
#pragma once

#include <utility>

namespace velmor {

template <class T> class ScopedView {
public:
    explicit ScopedView(T* view = nullptr) : m_pView(view) {}
    ~ScopedView() { Reset(); }
    ScopedView(const ScopedView&) = delete;
    ScopedView& operator=(const ScopedView&) = delete;

    T* operator->() const { return m_pView; }
    T* Get() const { return m_pView; }
    // Destroys the view now (nothing when there is none).
    void Reset(T* view = nullptr) {
        if (T* old = std::exchange(m_pView, view)) {
            old->Destroy();
        }
    }

private:
    T* m_pView;
};

} // namespace velmor
