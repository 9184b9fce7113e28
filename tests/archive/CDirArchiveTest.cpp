// The directory archive, the raw member's position rules, reference lifetimes and the
// whole-member loaders.
#include "ArchiveTestUtil.h"

#include "archive/ArchiveLoad.h"
#include "archive/CArchiveFile.h"
#include "archive/HostFile.h"

namespace velmor::test {
namespace {

// Each test gets a fresh scratch folder holding data/bgm/title01.ogg (100 pattern bytes),
// data/_start.txt ("start") and an empty data/empty.txt, plus a directory archive rooted at data,
// so member paths are relative to that folder.
class DirArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        bytes100 = Pattern(100);
        dir.Write("data/bgm/title01.ogg", bytes100);
        dir.Write("data/_start.txt", ToBytes("start"));
        dir.Write("data/empty.txt", {});
        archive = CreateDirArchive(dir.U16("data"));
        ASSERT_TRUE(archive);
    }
    // Declared before archive, so the archive reference is released before the scratch folder
    // object is destroyed, since members are destroyed in reverse order.
    TempDir dir;
    Bytes bytes100;
    ComPtr<IArchive> archive;
};

TEST_F(DirArchiveTest, SeekAcceptsOnlyPositionsInsideTheMember) {
    ComPtr<IArchiveFile> f = archive->OpenFile(u"bgm/title01.ogg");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetSize(), 100);
    EXPECT_EQ(f->Seek(0, 2), 99);   // origin 2 counts from the last byte
    EXPECT_EQ(f->Seek(100, 0), -1); // the size itself is outside
    // Origin 2 with offset 1 lands on 100, one past the last byte, so it is refused just like an
    // absolute 100.
    EXPECT_EQ(f->Seek(1, 2), -1);
    EXPECT_EQ(f->Seek(-1, 0), -1);
    EXPECT_EQ(f->Seek(0, 3), -1); // unknown origin
    EXPECT_EQ(f->Tell(), 99);     // failures keep the position
    // Origin 1 counts from the kept position: 99 - 9 = 90, which leaves 10 bytes, so the 50-byte
    // read below returns 10 and the next read returns 0.
    EXPECT_EQ(f->Seek(-9, 1), 90);
    uint8_t buf[64];
    EXPECT_EQ(f->Read(buf, 50), 10u);
    EXPECT_EQ(0, std::memcmp(buf, bytes100.data() + 90, 10));
    EXPECT_EQ(f->Read(buf, 50), 0u);
    // After reading to the end the position is the size, 100, a value Seek itself never accepts.
    EXPECT_EQ(f->GetFilePosition(), 100);
}

TEST_F(DirArchiveTest, CloneStartsAtTheSamePositionAndMovesOnItsOwn) {
    ComPtr<IArchiveFile> f = archive->OpenFile(u"bgm/title01.ogg");
    ASSERT_EQ(f->Seek(40, 0), 40);
    // The clone gets its own handle, so reading through it moves only its own position: g goes
    // from 40 to 60 while f stays at 40.
    ComPtr<IArchiveFile> g = f->Clone();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Tell(), 40);
    EXPECT_NE(g->GetHandle(), f->GetHandle());
    uint8_t buf[20];
    EXPECT_EQ(g->Read(buf, 20), 20u);
    EXPECT_EQ(0, std::memcmp(buf, bytes100.data() + 40, 20));
    EXPECT_EQ(f->Tell(), 40);
    EXPECT_EQ(g->Tell(), 60);
    EXPECT_EQ(g->Read(buf, 20), 20u);
    EXPECT_EQ(g->Read(buf, 20), 20u);
    EXPECT_EQ(g->Clone()->Tell(), 100); // a clone of a member read to its end is at its end
}

TEST_F(DirArchiveTest, OpenArchiveReadsASafFileOfTheNewerLayout) {
    // A root directory entry pointing at entry 1, x.txt, placed in sector 1 with a stored size of
    // 2; sector 1 starts at byte 2048, which is where the two bytes go.
    Bytes img = BuildV6({{"", true, 1, 0, 1}, {"x.txt", false, 1, 2, 0}});
    PutBytes(img, 2048, ToBytes("ok"));
    dir.Write("data/System.saf", img);
    // Both the nested archive's name and later the member name are matched without regard to case.
    ComPtr<IArchive> nested = archive->OpenArchive(u"system.SAF");
    ASSERT_TRUE(nested);
    uint64_t n = 0;
    // With no buffer given, LoadArchiveFile allocates one and reports the length in n;
    // LoadedBuffer owns the result.
    LoadedBuffer b(static_cast<uint8_t*>(LoadArchiveFile(nested.Get(), u"X.TXT", nullptr, &n)));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.get()), n), "ok");
    EXPECT_FALSE(archive->OpenArchive(u"none.saf"));
}

TEST_F(DirArchiveTest, QueryInterfaceOfAMemberAnswersItsArchive) {
    ComPtr<IArchiveFile> f = archive->OpenFile(u"_start.txt");
    void* out = nullptr;
    // The archive pointer comes back carrying a reference, which Adopt takes over so that it is
    // released exactly once.
    ASSERT_EQ(f->QueryInterface(kIidArchive, &out), kQiOk);
    ComPtr<IArchive> owner = ComPtr<IArchive>::Adopt(static_cast<IArchive*>(out));
    EXPECT_EQ(owner.Get(), archive.Get());
    EXPECT_EQ(f->QueryInterface(kIidMappingFile, &out), kQiNoInterface);
    EXPECT_EQ(out, nullptr);
}

TEST_F(DirArchiveTest, LookupIgnoresCaseAndTakesEitherSeparator) {
    for (const char16_t* path :
         {u"BGM\\Title01.ogg", u"bgm/TITLE01.OGG", u"/bgm//title01.ogg", u"./bgm/title01.ogg"}) {
        SCOPED_TRACE(Utf16ToUtf8(path));
        EXPECT_TRUE(archive->Exists(path));
        ComPtr<ICompressedFile> f = archive->OpenCompressedFile(path);
        ASSERT_TRUE(f);
        EXPECT_EQ(ReadAll(f.Get()), bytes100);
    }
    EXPECT_TRUE(archive->Exists(u"BGM")); // folders count
    EXPECT_FALSE(archive->IsCompressed(u"bgm/title01.ogg"));
    EXPECT_FALSE(archive->Exists(u"bgm/title02.ogg"));
    // The list starts with a stale entry, so an empty result shows that nothing from the given
    // list is carried over for this folder.
    ArchiveEntryList list{{u"stale"}};
    EXPECT_TRUE(archive->Enumerate(list).empty());
}

TEST_F(DirArchiveTest, ExactSpellingWinsOverAnotherCase) {
    dir.Write("data/Mixed.txt", ToBytes("upper"));
    dir.Write("data/mixed.txt", ToBytes("lower"));
    auto load = [&](const char16_t* path) {
        uint64_t n = 0;
        LoadedBuffer b(static_cast<uint8_t*>(LoadArchiveFile(archive.Get(), path, nullptr, &n)));
        return std::string(reinterpret_cast<char*>(b.get()), n);
    };
    // With both spellings present, an exact match is taken; MIXED.TXT matches neither exactly, and
    // of the two case-blind matches "Mixed" wins because 'M' (0x4D) sorts before 'm' (0x6D).
    EXPECT_EQ(load(u"Mixed.txt"), "upper");
    EXPECT_EQ(load(u"mixed.txt"), "lower");
    EXPECT_EQ(load(u"MIXED.TXT"), "upper"); // the smallest name, whatever the listing order
}

TEST_F(DirArchiveTest, PathsNeverLeaveTheRoot) {
    // secret.txt sits beside data, and an archive on the parent folder finds it, so the failures
    // below come from the root rule and not from a missing file; the second path first goes down
    // into bgm and then climbs two levels.
    dir.Write("secret.txt", ToBytes("outside"));
    EXPECT_TRUE(CreateDirArchive(dir.U16())->Exists(u"secret.txt"));
    EXPECT_FALSE(archive->Exists(u"../secret.txt"));
    EXPECT_FALSE(archive->OpenFile(u"bgm/../../secret.txt"));
    EXPECT_FALSE(archive->OpenFile(u"..\\secret.txt"));
}

TEST_F(DirArchiveTest, RootWithOrWithoutSeparatorAndMissingRoot) {
    // A trailing separator of either kind on the root is accepted.
    ComPtr<IArchive> slash = CreateDirArchive(dir.U16("data") + u"/");
    ComPtr<IArchive> back = CreateDirArchive(dir.U16("data") + u"\\");
    ASSERT_TRUE(slash && back);
    EXPECT_TRUE(slash->Exists(u"_start.txt"));
    EXPECT_TRUE(back->Exists(u"_start.txt"));
    EXPECT_FALSE(CreateDirArchive(dir.U16("nowhere")));
    EXPECT_FALSE(CreateDirArchive(dir.U16("data/_start.txt"))); // a file is no folder
}

TEST_F(DirArchiveTest, LoadersGiveTheWholeMemberAndTextAddsAZero) {
    // n starts at 99, so the 0 checked below shows that the loader wrote the size for an empty
    // member.
    uint64_t n = 99;
    LoadedBuffer empty(
        static_cast<uint8_t*>(LoadArchiveText(archive.Get(), u"empty.txt", nullptr, &n)));
    ASSERT_TRUE(empty);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(empty[0], 0);
    LoadedBuffer text(
        static_cast<uint8_t*>(LoadArchiveText(archive.Get(), u"_start.txt", nullptr, &n)));
    // The count excludes the added zero: 5 for "start".
    EXPECT_EQ(n, 5u);
    EXPECT_STREQ(reinterpret_cast<char*>(text.get()), "start");
    // The caller's buffer is exactly the member's 5 bytes, and LoadArchiveFile returns that same
    // pointer rather than a new allocation.
    uint8_t own[5];
    EXPECT_EQ(LoadArchiveFile(archive.Get(), u"_start.txt", own, &n), own);
    EXPECT_EQ(0, std::memcmp(own, "start", 5));
    EXPECT_EQ(LoadArchiveFile(archive.Get(), u"missing.txt"), nullptr);
    EXPECT_EQ(LoadArchiveText(archive.Get(), u"missing.txt"), nullptr);
}

// Counts destructions of the archive it wraps, to see the order in which objects go.
class TrackedArchive : public CComImpl<IArchive> {
public:
    // destroyed is held by reference, so the flag must outlive the wrapper; the test's local does,
    // because the wrapper dies inside the test.
    TrackedArchive(ComPtr<IArchive> inner, bool& destroyed)
        : m_inner(std::move(inner)), m_destroyed(destroyed) {}
    ~TrackedArchive() override { m_destroyed = true; }
    bool Exists(std::u16string_view p) override { return m_inner->Exists(p); }
    ComPtr<IArchiveFile> OpenFile(std::u16string_view p) override;
    ComPtr<IMappingFile> OpenMapping(std::u16string_view p) override {
        return m_inner->OpenMapping(p);
    }
    ComPtr<IArchive> OpenArchive(std::u16string_view p) override { return m_inner->OpenArchive(p); }
    ArchiveEntryList& Enumerate(ArchiveEntryList& l) override { return m_inner->Enumerate(l); }
    // Clone hands out this same object with one more reference, so every clone shares the tracked
    // lifetime.
    ComPtr<IArchive> Clone() override { return ComPtr<IArchive>::Share(this); }
    bool IsCompressed(std::u16string_view p) override { return m_inner->IsCompressed(p); }
    ComPtr<ICompressedFile> OpenCompressedFile(std::u16string_view p) override {
        return m_inner->OpenCompressedFile(p);
    }

private:
    ComPtr<IArchive> m_inner;
    bool& m_destroyed;
};

ComPtr<IArchiveFile> TrackedArchive::OpenFile(std::u16string_view p) {
    ComPtr<IArchiveFile> inner = m_inner->OpenFile(p);
    if (!inner) {
        return nullptr;
    }
    // A member of this archive proper, so that it holds a reference on this object.
    int64_t size = inner->GetSize();
    // Opening /proc/self/fd/<n> (a Linux path) opens anew the host file that the inner member
    // holds, so the new member keeps its own descriptor after inner is released on return; offset
    // 0 and the inner size cover the whole member.
    std::string path = "/proc/self/fd/" + std::to_string(inner->GetHandle());
    return CArchiveFile::Create(this, p, HostFile::OpenRead(path), 0, size);
}

TEST_F(DirArchiveTest, AMemberOutlivesItsArchiveAndReleasesItLast) {
    bool destroyed = false;
    ComPtr<IArchive> tracked = ComPtr<IArchive>::Adopt(new TrackedArchive(archive, destroyed));
    ComPtr<IArchiveFile> f = tracked->OpenFile(u"_start.txt");
    ASSERT_TRUE(f);
    // Both archive references are dropped, leaving the member as the only holder of the wrapper.
    tracked.Reset();
    archive.Reset();
    EXPECT_FALSE(destroyed);
    char buf[5];
    EXPECT_EQ(f->Read(buf, 5), 5u);
    EXPECT_EQ(std::string(buf, 5), "start");
    ComPtr<IArchiveFile> clone = f->Clone(); // the archive is still there to ask
    EXPECT_TRUE(clone);
    // The clone also holds the archive: releasing the original member leaves the wrapper alive,
    // and only the last release destroys it.
    f.Reset();
    EXPECT_FALSE(destroyed);
    clone.Reset();
    EXPECT_TRUE(destroyed);
}

} // namespace
} // namespace velmor::test
