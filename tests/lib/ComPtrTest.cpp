/*
 * Checks the reference-counting pointer over CComImpl objects by counting live Counted objects, so
 * a missed release leaves the count above zero and a double release drops it below. Adopt takes
 * over an existing reference, while copies and Share add one. Moves hand the reference on, and
 * Reset, nullptr and scope end drop it.
 */
#include "lib/ComPtr.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace velmor {
namespace {

// Counts the live objects, so a leak or a double release shows.
struct Counted : IUnknownLike {
    // Shared by every test in this file; each test leaves it at 0, which the tests that follow
    // rely on.
    static inline int live = 0;
    Counted() { ++live; }
    ~Counted() override { --live; }
};
using CountedImpl = CComImpl<Counted>;

struct Derived : CountedImpl {};

TEST(ComPtrTest, AdoptShareCopyMoveAndReset) {
    ASSERT_EQ(Counted::live, 0);
    {
        ComPtr<CountedImpl> a = ComPtr<CountedImpl>::Adopt(new CountedImpl); // count 1
        ComPtr<CountedImpl> b = a;                                           // 2
        ComPtr<CountedImpl> c = ComPtr<CountedImpl>::Share(a.Get());         // 3
        // The move hands b's reference to d and leaves b empty, so the count stays at 3.
        ComPtr<CountedImpl> d = std::move(b);                                // still 3
        EXPECT_FALSE(b);
        // AddRef and Release return the new count: the 3 references go to 4 and back to 3.
        EXPECT_EQ(a->AddRef(), 4u);
        EXPECT_EQ(a->Release(), 3u);
        c.Reset();
        d = nullptr;
        EXPECT_EQ(Counted::live, 1);
        a = a; // self-assignment keeps the object
        EXPECT_EQ(Counted::live, 1);
        EXPECT_TRUE(a);
    }
    EXPECT_EQ(Counted::live, 0);
}

TEST(ComPtrTest, DetachHandsTheReferenceOn) {
    CountedImpl* raw = nullptr;
    {
        ComPtr<CountedImpl> a = ComPtr<CountedImpl>::Adopt(new CountedImpl);
        raw = a.Detach();
        EXPECT_FALSE(a);
    }
    EXPECT_EQ(Counted::live, 1);
    // Adopt adds no reference, so the temporary's release takes the count from 1 to 0 at the end
    // of the statement.
    ComPtr<CountedImpl>::Adopt(raw); // a temporary that releases it at once
    EXPECT_EQ(Counted::live, 0);
}

TEST(ComPtrTest, MovesToTheBaseAndReleasesOnAnExceptionPath) {
    try {
        ComPtr<Derived> derived = ComPtr<Derived>::Adopt(new Derived);
        // The move converts ComPtr<Derived> to its base without touching the count, so exactly one
        // object is still live when the throw unwinds.
        ComPtr<CountedImpl> base = std::move(derived);
        EXPECT_FALSE(derived);
        EXPECT_EQ(Counted::live, 1);
        throw std::runtime_error("unwind");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Counted::live, 0);
    EXPECT_FALSE(ComPtr<CountedImpl>::Share(nullptr));
}

} // namespace
} // namespace velmor
