/*
 * Checks the host helpers and FileLock against the real file system and process state. Each
 * fixture test works inside its own scratch folder. The folder test puts back the working folder
 * it found, because every test in the process shares it. The signal tests change process-wide
 * signal handling, so they clear the quit note before each check and again at the end.
 */
#include "platform/Host.h"
#include "platform/FileLock.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

namespace fs = std::filesystem;

namespace velmor {
namespace {

class HostTest : public ::testing::Test {
protected:
    test::ScratchFolder m_scratch{"velmor_host_test"};
    // Members are initialised in declaration order, so m_root must stay declared after m_scratch,
    // from which it is taken.
    const fs::path& m_root = m_scratch.Path();
};

TEST_F(HostTest, TheExecutableFolderIsTheTestProgramsOwn) {
    std::string folder = ExecutableFolder("ignored");
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // Both sides are made canonical, so a trailing slash or a linked path cannot make equal
    // folders differ.
    EXPECT_EQ(fs::canonical(folder), fs::canonical(VELMOR_BIN_DIR));
}

TEST_F(HostTest, EnterFolderChangesTheWorkingFolderOnlyWhenItCan) {
    std::string before = WorkingFolder();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(EnterFolder(m_root.string()));
    // The test expects WorkingFolder to report the resolved path, so the root is canonicalised
    // before comparing.
    EXPECT_EQ(fs::path(WorkingFolder()), fs::canonical(m_root));
    // A failed EnterFolder must return false and leave the working folder where it was, as the
    // next line checks.
    EXPECT_FALSE(EnterFolder((m_root / "missing").string()));
    EXPECT_EQ(fs::path(WorkingFolder()), fs::canonical(m_root));
    ASSERT_TRUE(EnterFolder(before));
}

TEST_F(HostTest, EnvironmentValuesAreEmptyWhenUnset) {
    // Overwrite flag 1 replaces any value already set; once unset, EnvironmentValue must give an
    // empty string rather than fail.
    setenv("VELMOR_HOST_TEST", "a value", 1);
    EXPECT_EQ(EnvironmentValue("VELMOR_HOST_TEST"), "a value");
    unsetenv("VELMOR_HOST_TEST");
    EXPECT_EQ(EnvironmentValue("VELMOR_HOST_TEST"), "");
}

TEST_F(HostTest, MakeFolderMakesOneLevelAndAcceptsAFolderThatIsThere) {
    fs::path made = m_root / "made";
    EXPECT_TRUE(MakeFolder(made.string()));
    EXPECT_TRUE(fs::is_directory(made));
    // Only the permission bits are compared: the new folder must be owner read, write and search,
    // with nothing for group or others.
    EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
    // A folder already there counts as success, a missing parent fails (one level only), and a
    // plain file in the way fails.
    EXPECT_TRUE(MakeFolder(made.string()));
    EXPECT_FALSE(MakeFolder((m_root / "no/parent").string()));
    std::ofstream(m_root / "file") << "x";
    EXPECT_FALSE(MakeFolder((m_root / "file").string()));
}

TEST_F(HostTest, AFileLockKeepsASecondHolderOutUntilItIsUnlocked) {
    std::string path = (m_root / "lock").string();
    FileLock first, second;
    EXPECT_EQ(first.Acquire(path), FileLock::Result::Acquired);
    EXPECT_TRUE(first.Locked());
    // Two FileLock objects in the same process exclude each other, so a second holder gets Held
    // until the first unlocks.
    EXPECT_EQ(second.Acquire(path), FileLock::Result::Held);
    EXPECT_FALSE(second.Locked());
    first.Unlock();
    EXPECT_FALSE(first.Locked());
    EXPECT_EQ(second.Acquire(path), FileLock::Result::Acquired);
    // A lock file that cannot be made reports Failed, not Held.
    EXPECT_EQ(first.Acquire((m_root / "no/parent/lock").string()), FileLock::Result::Failed);
}

TEST_F(HostTest, AFileLockDoesNotFollowALinkPlantedInItsPlace) {
    fs::path target = m_root / "elsewhere";
    fs::path link = m_root / "lock";
    fs::create_symlink(target, link); // dangling: following it would create the target
    FileLock lock;
    // Acquire must refuse the link both while it dangles and once it points at a real file,
    // creating nothing and leaving the target's 4 bytes untruncated.
    EXPECT_EQ(lock.Acquire(link.string()), FileLock::Result::Failed);
    EXPECT_FALSE(fs::exists(target));
    std::ofstream(target) << "keep";
    EXPECT_EQ(lock.Acquire(link.string()), FileLock::Result::Failed);
    EXPECT_EQ(fs::file_size(target), 4u);
}

// The process goes on after each signal: the handler only notes it, and the note stays until
// it is cleared.
TEST(QuitSignalTest, TermIntAndHupAreNotedInsteadOfEndingTheProcess) {
    InstallQuitSignals();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        // Cleared first, so a note left by the previous signal cannot make this round pass.
        ClearQuitSignal();
        EXPECT_FALSE(QuitSignalled());
        ASSERT_EQ(std::raise(signal), 0);
        EXPECT_TRUE(QuitSignalled());
        // Reading the note does not clear it.
        EXPECT_TRUE(QuitSignalled()) << "a signal stays noted";
    }
    ClearQuitSignal();
}

// `nohup` starts the program with SIGHUP ignored, and it stays so; a shell without job
// control starts a background command with SIGINT ignored, and a `kill -INT` still ends it.
TEST(QuitSignalTest, OnlyAHangupIgnoredFromTheStartStaysIgnored) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    const std::pair<int, bool> cases[] = {{SIGHUP, false}, {SIGINT, true}};
    struct sigaction before[2] = {};
    for (size_t i = 0; i < 2; ++i) {
        // Both signals start ignored, and their earlier handling is saved so each can be restored
        // after its check.
        ASSERT_EQ(sigaction(cases[i].first, &ignore, &before[i]), 0);
    }
    InstallQuitSignals();
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].first);
        ClearQuitSignal();
        std::raise(cases[i].first);
        // Expected: SIGHUP stays ignored, so raising it notes nothing, while SIGINT is taken over
        // and noted.
        EXPECT_EQ(QuitSignalled(), cases[i].second);
        sigaction(cases[i].first, &before[i], nullptr);
    }
    ClearQuitSignal();
}

} // namespace
} // namespace velmor
