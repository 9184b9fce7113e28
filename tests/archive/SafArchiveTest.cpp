// Both SAF layouts read from images built by hand, entry by entry.
#include "ArchiveTestUtil.h"

#include "archive/ArchiveLoad.h"
#include "archive/SafIndex.h"
#include "archive/SafScramble.h"

#include <zlib.h>

namespace velmor::test {
namespace {

// Entries give data positions in sectors of this size: a member at sector 2 starts at byte 4096,
// as the Enumerate expectations below check.
constexpr uint32_t kSector = 2048;

// Compresses at level 9 into a buffer sized by compressBound, then shrinks it to the length
// compress2 reports, so a member's stored size is the real zlib length.
Bytes Zlib(const Bytes& data) {
    uLongf n = compressBound(static_cast<uLong>(data.size()));
    Bytes out(n);
    compress2(out.data(), &n, data.data(), static_cast<uLong>(data.size()), 9);
    out.resize(n);
    return out;
}

std::string Load(IArchive* archive, std::u16string_view path) {
    uint64_t n = 0;
    LoadedBuffer b(static_cast<uint8_t*>(LoadArchiveFile(archive, path, nullptr, &n)));
    return b ? std::string(reinterpret_cast<char*>(b.get()), n) : "<none>";
}

// An inner archive whose member lies at its own sector 3.
Bytes InnerV6() {
    // Each entry here reads as name and folder flag, then for a folder its first child's index and
    // child count, and for a file its sector, stored size and decoded size (0 when stored).
    Bytes inner = BuildV6({{"", true, 1, 0, 1}, {"x.txt", false, 3, 5, 0}});
    PutBytes(inner, 3 * kSector, ToBytes("inner"));
    return inner;
}

// root: bgm/ (title01.ogg zlib, zero.bin empty), a.txt, inner.saf (a nested archive at
// sector 10).
Bytes OuterV6(uint8_t flags = 0) {
    Bytes inner = InnerV6();
    Bytes title = Zlib(Pattern(3000));
    // The root lists indices 1 to 3 (bgm, a.txt, inner.saf) and bgm lists 4 and 5; title01.ogg
    // gives 3000 as its decoded size, so it is read as zlib, while the others give 0 and are
    // stored.
    Bytes img = BuildV6({{"", true, 1, 0, 3},
                         {"bgm", true, 4, 0, 2},
                         {"a.txt", false, 1, 5, 0},
                         {"inner.saf", false, 10, uint32_t(inner.size()), 0},
                         {"title01.ogg", false, 2, uint32_t(title.size()), 3000},
                         {"zero.bin", false, 9, 0, 0}},
                        flags);
    PutBytes(img, 1 * kSector, ToBytes("hello"));
    PutBytes(img, 2 * kSector, title);
    // The inner image sits whole at sector 10, so its own sector offsets count from byte 20480 of
    // the outer file.
    PutBytes(img, 10 * kSector, inner);
    return img;
}

TEST(SafArchiveTest, NewerLayoutResolvesNestedAndCaseFoldedPaths) {
    TempDir dir;
    ComPtr<IArchive> a = CreateSafArchive(Utf8ToUtf16(dir.Write("o.saf", OuterV6()).string()));
    ASSERT_TRUE(a);
    EXPECT_EQ(Load(a.Get(), u"a.txt"), "hello");
    // A leading "./" or ".\" is dropped and letters fold, in the newer layout.
    EXPECT_EQ(Load(a.Get(), u"./a.txt"), "hello");
    EXPECT_EQ(Load(a.Get(), u".\\A.TXT"), "hello");
    Bytes expect = Pattern(3000);
    EXPECT_EQ(Load(a.Get(), u"BGM\\TITLE01.OGG"), std::string(expect.begin(), expect.end()));
    EXPECT_EQ(Load(a.Get(), u"c:bgm/zero.bin"), ""); // a drive prefix is dropped
    EXPECT_TRUE(a->IsCompressed(u"bgm/title01.ogg"));
    EXPECT_TRUE(a->IsCompressed(u"bgm")); // a directory with children
    EXPECT_FALSE(a->IsCompressed(u"a.txt"));
    EXPECT_FALSE(a->Exists(u"a.txt/x")); // a file is not descended
    // A "./" in the middle of a path is not dropped, so the lookup fails.
    EXPECT_FALSE(a->Exists(u"bgm/./zero.bin"));

    ComPtr<IArchiveFile> raw = a->OpenFile(u"inner.saf");
    EXPECT_EQ(raw->GetFilePosition(), 10 * kSector);
    ComPtr<IArchive> nested = a->OpenArchive(u"inner.saf");
    ASSERT_TRUE(nested);
    ComPtr<IArchiveFile> x = nested->OpenFile(u"X.TXT");
    ASSERT_TRUE(x);
    // Offsets of a nested archive add up: 10 * 2048 + 3 * 2048 = 26624 bytes into the outer file.
    EXPECT_EQ(x->GetFilePosition(), 10 * kSector + 3 * kSector);
    EXPECT_EQ(Load(nested.Get(), u"x.txt"), "inner");
    EXPECT_FALSE(a->OpenArchive(u"bgm"));
}

TEST(SafArchiveTest, EnumerateWalksDirectoriesWhereTheyStand) {
    TempDir dir;
    ComPtr<IArchive> a = CreateSafArchive(Utf8ToUtf16(dir.Write("o.saf", OuterV6()).string()));
    ASSERT_TRUE(a);
    ArchiveEntryList list;
    a->Enumerate(list);
    std::vector<std::string> got;
    for (const ArchiveEntryInfo& e : list) {
        got.push_back(Utf16ToUtf8(e.path) + " " + std::to_string(e.dataOffset) + " " +
                      std::to_string(e.decodedSize));
    }
    // Folders are walked where they stand in their parent's list, so bgm's members come before
    // a.txt; dataOffset is the sector times 2048 (2 gives 4096, 9 gives 18432), decodedSize stays
    // 0 for stored members, and folders are not listed.
    EXPECT_EQ(got, (std::vector<std::string>{"bgm/title01.ogg 4096 3000", "bgm/zero.bin 18432 0",
                                             "a.txt 2048 0", "inner.saf 20480 0"}));
}

TEST(SafArchiveTest, ScrambledTablesReadAsPlainOnes) {
    TempDir dir;
    // Flag 1 marks the tables as scrambled; the image is built plain and scrambled here in place.
    Bytes img = OuterV6(1);
    // The header is 8 bytes, then 6 entries of 16 bytes each, then the name table, whose length is
    // read from header bytes 4 and 5.
    size_t entries = 16 * 6;
    uint32_t names = img[4] | img[5] << 8;
    SafScrambleEntries(img.data() + 8, entries);
    SafScrambleNames(img.data() + 8 + entries, names);
    ComPtr<IArchive> a = CreateSafArchive(Utf8ToUtf16(dir.Write("s.saf", img).string()));
    ASSERT_TRUE(a);
    EXPECT_EQ(Load(a.Get(), u"a.txt"), "hello");
    EXPECT_TRUE(a->Exists(u"bgm/zero.bin"));
}

TEST(SafArchiveTest, OlderLayoutNamesFillTwentyBytesAndRefuseTheDotPrefix) {
    TempDir dir;
    Bytes body = Pattern(5000);
    Bytes z = Zlib(body);
    // Older layout: each name fills a fixed 20 bytes, which "abcdefghijklmnop.txt" uses exactly.
    Bytes img = BuildV5({{"", true, 1, 0, 3},
                         {"abcdefghijklmnop.txt", false, 1, 4, 0},
                         {"short.t", false, 2, 5, 0},
                         {"SUB", true, 4, 0, 1},
                         {"z.bin", false, 3, uint32_t(z.size()), 5000}});
    PutBytes(img, kSector, ToBytes("full"));
    PutBytes(img, 2 * kSector, ToBytes("seven"));
    PutBytes(img, 3 * kSector, z);
    ComPtr<IArchive> a = CreateSafArchive(Utf8ToUtf16(dir.Write("v5.saf", img).string()));
    ASSERT_TRUE(a);
    EXPECT_EQ(Load(a.Get(), u"ABCDEFGHIJKLMNOP.TXT"), "full");
    EXPECT_EQ(Load(a.Get(), u"short.t"), "seven");
    // A trailing space is not trimmed from the looked-up name, and the older layout takes no "./"
    // prefix.
    EXPECT_FALSE(a->Exists(u"short.t "));
    EXPECT_FALSE(a->Exists(u"./short.t"));
    EXPECT_EQ(Load(a.Get(), u"sub/Z.BIN"), std::string(body.begin(), body.end()));
    EXPECT_TRUE(a->IsCompressed(u"sub/z.bin"));
    ArchiveEntryList list;
    // Only the three files are listed, and the folder keeps its stored case in the path.
    EXPECT_EQ(a->Enumerate(list).size(), 3u);
    EXPECT_EQ(list.back().path, u"SUB/z.bin");
}

TEST(SafArchiveTest, LzssArchiveServesUnencodedMembersAsStored) {
    TempDir dir;
    Bytes lz = {0xFF, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    // Flag 2 makes this an LZSS archive: egg.bin's nine stored bytes decode to eight, flat.bin
    // with decoded size 0 is served verbatim though it begins with the same 0xFF byte, and
    // none.bin is empty.
    Bytes img = BuildV6({{"", true, 1, 0, 3},
                         {"egg.bin", false, 1, uint32_t(lz.size()), 8},
                         {"flat.bin", false, 2, 4, 0},
                         {"none.bin", false, 3, 0, 0}},
                        2);
    PutBytes(img, kSector, lz);
    PutBytes(img, 2 * kSector, {0xFF, 1, 2, 3});
    ComPtr<IArchive> a = CreateSafArchive(Utf8ToUtf16(dir.Write("lz.saf", img).string()));
    ASSERT_TRUE(a);
    EXPECT_EQ(Load(a.Get(), u"egg.bin"), "ABCDEFGH");
    EXPECT_EQ(Load(a.Get(), u"flat.bin"), std::string("\xFF\x01\x02\x03", 4));
    EXPECT_EQ(Load(a.Get(), u"none.bin"), "");
    ComPtr<ICompressedFile> c = a->OpenCompressedFile(u"egg.bin");
    // GetSize is the decoded size from the entry, GetCompressedSize the stored size.
    EXPECT_EQ(c->GetSize(), 8);
    EXPECT_EQ(c->GetCompressedSize(), 9);
}

// Trail bytes of two-byte names include "\\" and ASCII letters; neither may split or fold.
TEST(SafArchiveTest, TwoByteNamesKeepTheirTrailBytes) {
    TempDir dir;
    const std::string so = "\x83\x5C";  // "ソ": trail byte "\\"
    const std::string tsu = "\x83\x62"; // "ッ": trail byte "b"
    Bytes img = BuildV6({{"", true, 1, 0, 2},
                         {so + "x", true, 3, 0, 1},
                         {tsu + ".txt", false, 1, 3, 0},
                         {"b.txt", false, 2, 3, 0}});
    PutBytes(img, kSector, ToBytes("nya"));
    PutBytes(img, 2 * kSector, ToBytes("sob"));
    ComPtr<IArchive> a = CreateSafArchive(Utf8ToUtf16(dir.Write("j.saf", img).string()));
    ASSERT_TRUE(a);
    EXPECT_EQ(Load(a.Get(), u"ッ.TXT"), "nya");
    // The 0x5C trail of ソ stays inside the folder name rather than acting as a separator, and only
    // the plain X folds to x.
    EXPECT_EQ(Load(a.Get(), u"ソX\\B.txt"), "sob");
    // Only whole names match: "ッ" alone does not find "ッ.txt".
    EXPECT_FALSE(a->Exists(u"ッ"));
    ArchiveEntryList list;
    // The listing keeps the stored bytes: lowercase x, and "/" only between components.
    EXPECT_EQ(a->Enumerate(list).front().path, u"ソx/b.txt");
}

TEST(SafArchiveTest, TheVersionByteAloneChoosesTheLayout) {
    TempDir dir;
    // Flag bits 0xFC are set in both images and change nothing; byte 1 alone, 6 or 5, picks how
    // the tables are read.
    Bytes v6 = BuildV6({{"", true, 1, 0, 1}, {"f", false, 1, 2, 0}}, 0xFC);
    PutBytes(v6, kSector, ToBytes("ok"));
    EXPECT_EQ(Load(CreateSafArchive(Utf8ToUtf16(dir.Write("6.saf", v6).string())).Get(), u"f"),
              "ok");
    Bytes v5 = BuildV5({{"", true, 1, 0, 1}, {"f", false, 1, 2, 0}}, 0xFC);
    PutBytes(v5, kSector, ToBytes("ok"));
    EXPECT_EQ(Load(CreateSafArchive(Utf8ToUtf16(dir.Write("5.saf", v5).string())).Get(), u"f"),
              "ok");
    // Version 7 is refused with a message on standard error, and a missing file gives a null
    // archive.
    v6[1] = 7;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(CreateSafArchive(Utf8ToUtf16(dir.Write("7.saf", v6).string())));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("未対応のSAF形式"), std::string::npos);
    EXPECT_FALSE(CreateSafArchive(dir.U16("missing.saf")));
}

// Corrupt images fail to open, or open and then refuse what does not add up.
TEST(SafArchiveTest, CorruptIndexesFailCleanly) {
    TempDir dir;
    auto open = [&](const Bytes& img) {
        return CreateSafArchive(Utf8ToUtf16(dir.Write("c.saf", img).string()));
    };
    Bytes good = BuildV6({{"", true, 1, 0, 1}, {"f", false, 1, 2, 0}});
    ASSERT_TRUE(open(good));
    Bytes noRoot = good;
    // Bytes 2 and 3 hold the entry count; zero leaves no root entry.
    noRoot[2] = noRoot[3] = 0;
    Bytes tooMany = good;
    tooMany[2] = tooMany[3] = 0xFF; // 65,535 entries in a 50-byte file
    Bytes hugeNames = good;
    // Bytes 4 to 7 hold the name table's length.
    PutLe32(hugeNames, 4, 0xFFFFFFF0u);
    Bytes badName = good;
    // The second entry starts at 8 + 16 = 24 and begins with its name offset.
    PutLe32(badName, 8 + 16, 0x7FFFFFF0u);
    struct Case {
        const char* what;
        Bytes img;
    } fail[] = {
        {"short header", {0, 6, 1}},
        {"no root", noRoot},
        {"count past the end", tooMany},
        {"name table past the end", hugeNames},
        {"name offset past the table", badName},
        {"older table past the end", {0, 5, 9, 0, 0x80}},
        // The folders reachable from the root must form a tree.
        {"a folder listing the root", BuildV6({{"", true, 1, 0, 1}, {"loop", true, 0, 0, 2}})},
        {"a folder listing itself", BuildV6({{"", true, 1, 0, 1}, {"loop", true, 1, 0, 1}})},
        {"folders sharing children", BuildV6({{"", true, 1, 0, 2},
                                              {"a", true, 3, 0, 1},
                                              {"b", true, 3, 0, 1},
                                              {"f", false, 1, 2, 0}})},
        {"older folders sharing children", BuildV5({{"", true, 1, 0, 2},
                                                    {"a", true, 3, 0, 1},
                                                    {"b", true, 3, 0, 1},
                                                    {"f", false, 1, 2, 0}})},
        {"a folder in its own subfolder",
         BuildV6({{"", true, 1, 0, 1}, {"a", true, 2, 0, 1}, {"b", true, 1, 0, 1}})},
        {"children past the table", BuildV6({{"", true, 1, 0, 1}, {"wild", true, 60000, 0, 9}})},
        {"a name longer than a file system allows",
         BuildV6({{"", true, 1, 0, 1}, {std::string(511, 'n'), false, 1, 2, 0}})},
        {"a path longer than 4096 characters", ChainV6(9, std::string(500, 'n'))},
    };
    // Each corrupt image must be rejected by CreateSafArchive itself; SCOPED_TRACE names the
    // failing case.
    for (const Case& c : fail) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(open(c.img));
    }
    // An empty folder's first index means nothing, and an unreachable folder is not looked
    // at.
    EXPECT_TRUE(
        open(BuildV6({{"", true, 1, 0, 1}, {"empty", true, 0, 0, 0}, {"x", true, 0, 0, 3}})));
}

// One walk over a deep tree: each entry once, one path buffer. Enumerate reports paths of
// up to 259 characters.
TEST(SafArchiveTest, ADeepTreeIsWalkedOnce) {
    TempDir dir;
    // 2047 nested folders named d, then file f: the path is 2047 * 2 + 1 = 4095 characters, just
    // under the 4096 limit that nine 500-character folders already pass.
    ComPtr<IArchive> a =
        CreateSafArchive(Utf8ToUtf16(dir.Write("d.saf", ChainV6(2047, "d")).string()));
    ASSERT_TRUE(a);
    std::u16string path;
    for (int k = 0; k < 2047; ++k) {
        path += u"d/";
    }
    path += u"f";
    EXPECT_EQ(Load(a.Get(), path), "ok");
    ArchiveEntryList list;
    a->Enumerate(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().path, path.substr(0, 259));
    size_t visits = 0;
    std::u16string last;
    // Walk calls back with each entry's path; the root is not counted, so 2048 is the 2047 folders
    // plus the file.
    SafIndexOf(a.Get())->Walk([&](std::u16string_view p, size_t) {
        ++visits;
        last = p;
        return true;
    });
    EXPECT_EQ(visits, 2048u);
    EXPECT_EQ(last, path);
}

TEST(SafArchiveTest, BrokenSizesNeverReachPastTheData) {
    TempDir dir;
    // The image ends after the 10 bytes at sector 1, so long.bin's 1000000 overruns it, bomb.bin
    // claims 0xFFFFFFF0 decoded bytes from 10, and far.bin's sector lies past the end.
    Bytes img = BuildV6({{"", true, 1, 0, 3},
                         {"long.bin", false, 1, 1000000, 0},
                         {"bomb.bin", false, 1, 10, 0xFFFFFFF0u},
                         {"far.bin", false, 0x00FFFFFF, 10, 0}});
    PutBytes(img, kSector, ToBytes("0123456789"));
    ComPtr<IArchive> a = CreateSafArchive(Utf8ToUtf16(dir.Write("b.saf", img).string()));
    ASSERT_TRUE(a);
    ComPtr<IArchiveFile> f = a->OpenFile(u"long.bin");
    EXPECT_EQ(f->GetSize(), 10); // cut to what the file holds
    EXPECT_EQ(Load(a.Get(), u"long.bin"), "0123456789");
    EXPECT_FALSE(a->OpenCompressedFile(u"bomb.bin")); // more than 10 zlib bytes can give
    // A start past the end gives an empty member rather than a failure.
    EXPECT_EQ(a->OpenFile(u"far.bin")->GetSize(), 0);
    EXPECT_EQ(Load(a.Get(), u"far.bin"), "");
}

TEST(SafArchiveTest, ACutZlibMemberDoesNotLoad) {
    TempDir dir;
    Bytes z = Zlib(Pattern(4000));
    // Halving the zlib stream leaves a member that cannot inflate to its 4000 bytes.
    z.resize(z.size() / 2);
    Bytes img = BuildV6({{"", true, 1, 0, 1}, {"z", false, 1, uint32_t(z.size()), 4000}});
    PutBytes(img, kSector, z);
    ComPtr<IArchive> a = CreateSafArchive(Utf8ToUtf16(dir.Write("z.saf", img).string()));
    EXPECT_EQ(LoadArchiveFile(a.Get(), u"z"), nullptr);
    // n starts at 1 so the check sees LoadArchiveText set it to 0; the failed member comes back as
    // an empty, zero-terminated text instead of null.
    uint64_t n = 1;
    LoadedBuffer text(static_cast<uint8_t*>(LoadArchiveText(a.Get(), u"z", nullptr, &n)));
    ASSERT_TRUE(text);
    EXPECT_EQ(n, 0u); // an empty text
    EXPECT_EQ(text[0], 0);
}

} // namespace
} // namespace velmor::test
