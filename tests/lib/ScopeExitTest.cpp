// The one guard of the engine's cleanups: it runs however its scope is left, and a cleanup
// that fails gives way to an error already unwinding the scope.
#include "lib/ScopeExit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace velmor {
namespace {

TEST(ScopeExitTest, TheCleanupRunsAtTheEndAtAReturnAndWhenAnErrorPasses) {
    int runs = 0;
    {
        ScopeExit guard([&] { ++runs; });
        EXPECT_EQ(runs, 0);
    }
    EXPECT_EQ(runs, 1);
    auto leaveEarly = [&] {
        ScopeExit guard([&] { ++runs; });
        return 7;
    };
    EXPECT_EQ(leaveEarly(), 7);
    EXPECT_EQ(runs, 2);
    EXPECT_THROW(
        {
            ScopeExit guard([&] { ++runs; });
            throw std::runtime_error("passing");
        },
        std::runtime_error);
    EXPECT_EQ(runs, 3);
}

TEST(ScopeExitTest, AFailingCleanupRaisesOnlyWhenNoErrorIsUnwinding) {
    auto failingCleanup = [] { throw std::logic_error("cleanup"); };
    EXPECT_THROW({ ScopeExit guard(failingCleanup); }, std::logic_error);
    try {
        ScopeExit guard(failingCleanup);
        throw std::runtime_error("first");
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "first"); // the error that unwound the scope
    } catch (...) {
        ADD_FAILURE() << "the cleanup's error replaced the first";
    }
    // A guard made while an error is already in flight (in a destructor, say) still
    // raises its own failure when its scope ends normally.
    struct Unwinder {
        bool raised = false;
        ~Unwinder() {
            try {
                ScopeExit guard([] { throw std::logic_error("inner"); });
            } catch (const std::logic_error&) {
                raised = true;
            }
            EXPECT_TRUE(raised);
        }
    };
    EXPECT_THROW(
        {
            Unwinder unwinder;
            throw std::runtime_error("outer");
        },
        std::runtime_error);
}

} // namespace
} // namespace velmor
