// Reference counting for the COM-style interfaces: every open, clone or factory call
// returns one reference owned by the caller; ComPtr holds it and releases it, so no
// reference leaks on an exception path.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

namespace velmor {

// The base of every reference-counted interface: QueryInterface, AddRef, Release,
// then the virtual destructor.
struct IUnknownLike {
    virtual int32_t QueryInterface(uint32_t iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual ~IUnknownLike() = default;
};

// Interlocked reference counting for an implementation class; the count starts at 1
// for the creator's reference.
template <typename Base> class CComImpl : public Base {
public:
    using Base::Base;
    uint32_t AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() override {
        uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            delete this;
        }
        return left;
    }
    int32_t QueryInterface(uint32_t, void** out) override {
        if (out) {
            *out = nullptr;
        }
        return -1;
    }

private:
    std::atomic<uint32_t> m_refs{1};
};

template <typename T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes over a reference that the caller already owns (the result of a factory).
    static ComPtr Adopt(T* p) {
        ComPtr r;
        r.m_p = p;
        return r;
    }
    // Takes a new reference of its own.
    static ComPtr Share(T* p) {
        if (p) {
            p->AddRef();
        }
        return Adopt(p);
    }
    ComPtr(const ComPtr& o) : m_p(o.m_p) {
        if (m_p) {
            m_p->AddRef();
        }
    }
    ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <typename U> ComPtr(ComPtr<U>&& o) noexcept : m_p(o.Detach()) {}
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~ComPtr() { Reset(); }

    void Reset() {
        if (T* p = std::exchange(m_p, nullptr)) {
            p->Release();
        }
    }
    // Gives up the reference to the caller.
    T* Detach() { return std::exchange(m_p, nullptr); }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

} // namespace velmor
