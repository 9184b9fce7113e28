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
    uint32_t AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() override {
        uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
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
    std::atomic<uint32_t> refs_{1};
};

template <typename T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes over a reference that the caller already owns (the result of a factory).
    static ComPtr Adopt(T* p) {
        ComPtr r;
        r.p_ = p;
        return r;
    }
    // Takes a new reference of its own.
    static ComPtr Share(T* p) {
        if (p) {
            p->AddRef();
        }
        return Adopt(p);
    }
    ComPtr(const ComPtr& o) : p_(o.p_) {
        if (p_) {
            p_->AddRef();
        }
    }
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <typename U> ComPtr(ComPtr<U>&& o) noexcept : p_(o.Detach()) {}
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ComPtr() { Reset(); }

    void Reset() {
        if (T* p = std::exchange(p_, nullptr)) {
            p->Release();
        }
    }
    // Gives up the reference to the caller.
    T* Detach() { return std::exchange(p_, nullptr); }
    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

} // namespace velmor
