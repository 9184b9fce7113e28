// The host files the resource layer opens: regular files only, never a blocking open.
#include "ArchiveTestUtil.h"

#include "archive/ArchiveLoad.h"
#include "archive/HostFile.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

// Runs f. Should it block on the FIFO, a writer opened on the FIFO lets it go on, and
// the test fails instead of hanging.
template <typename F> bool WithoutBlocking(const fs::path& fifo, F f) {
    std::future<bool> result = std::async(std::launch::async, f);
    if (result.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "blocked on " << fifo;
        int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        result.wait();
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return result.get();
}

// A FIFO or a device in place of system.saf or of a member of a folder archive (a script,
// a picture) is refused as a missing file would be.
TEST(HostFileTest, OnlyRegularFilesAreOpened) {
    TempDir dir;
    fs::path system = dir.Path() / "system.saf";
    ASSERT_EQ(::mkfifo(system.c_str(), 0600), 0);
    dir.Write("data/a.txt", ToBytes("a"));
    fs::path fifo = dir.Path() / "data/fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.Path() / "data/zero.bmp");
    ComPtr<IArchive> data = CreateDirArchive(dir.U16("data"));
    ASSERT_TRUE(data);

    EXPECT_TRUE(HostFile::OpenRead((dir.Path() / "data/a.txt").string()).Valid());
    EXPECT_FALSE(HostFile::OpenRead((dir.Path() / "data").string()).Valid());
    EXPECT_TRUE(WithoutBlocking(system, [&] { return !CreateSafArchive(dir.U16("system.saf")); }));
    EXPECT_TRUE(WithoutBlocking(fifo, [&] {
        ComPtr<IStreamReader> reader = CreateStreamFileReader();
        return reader->Open(Utf8ToUtf16(fifo.string())) == 0;
    }));
    for (const char16_t* member : {u"fifo.txt", u"zero.bmp"}) {
        SCOPED_TRACE(Utf16ToUtf8(member));
        EXPECT_TRUE(data->Exists(member));
        EXPECT_TRUE(WithoutBlocking(fifo, [&] {
            return !data->OpenFile(member) && !data->OpenCompressedFile(member) &&
                   !data->OpenMapping(member) && !data->OpenArchive(member) &&
                   !LoadArchiveFile(data.Get(), member);
        }));
    }
    LoadedBuffer a(static_cast<uint8_t*>(LoadArchiveFile(data.Get(), u"A.TXT")));
    ASSERT_TRUE(a);
    EXPECT_EQ(a[0], 'a');
}

} // namespace
} // namespace velmor::test
