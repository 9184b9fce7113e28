// Packing folder trees with the writer, and unpacking them again.
#include "ArchiveTestUtil.h"

#include "archive/SafExtractor.h"
#include "archive/SafWriter.h"

#include <map>

namespace velmor::test {
namespace {

namespace fs = std::filesystem;
using Method = SafPackOptions::Method;

// Every file and folder under root, by relative path; folders map to "<dir>".
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    // Walks root recursively, keying each entry by its path relative to root, so two trees compare
    // equal only if names, folders and file bytes all match, empty folders included.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(e.path(), root).string();
        Bytes b = e.is_directory() ? ToBytes("<dir>") : ReadFile(e.path());
        out[rel] = std::string(b.begin(), b.end());
    }
    return out;
}

void MakeTree(const TempDir& dir) {
    Bytes random(30000);
    // A linear congruential generator with a fixed seed, keeping the top byte of each step: the
    // bytes look random, so encoding cannot shrink them, yet every run writes the same ones.
    uint32_t x = 11;
    for (uint8_t& b : random) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    dir.Write("in/bgm/title01.ogg", Pattern(200000));
    dir.Write("in/bgm/random.bin", random);
    dir.Write("in/empty.txt", {});
    // Exactly 20 bytes, the longest name the older layout holds.
    dir.Write("in/abcdefghijklmnop.txt", ToBytes("twenty bytes"));
    dir.Write("in/a\xE6\x97\xA5\xE6\x9C\xAC.txt", ToBytes("\x93\xfa\x96\x7b")); // "a日本.txt"
    dir.Write("in/deep/er/than/that.txt", Pattern(5000, 2));
    // An empty folder, which packing and extracting must keep.
    fs::create_directories(dir.Path() / "in/nothing");
}

TEST(SafWriterTest, PackThenExtractReproducesTheTreeForEveryLayoutAndEncoding) {
    TempDir dir;
    MakeTree(dir);
    auto expect = Snapshot(dir.Path() / "in");
    // Layout 5 appears only with Store and Zlib, since LZSS is refused there.
    struct Case {
        int layout;
        Method method;
        bool scramble;
    } cases[] = {{5, Method::Store, false}, {5, Method::Zlib, true},  {6, Method::Store, true},
                 {6, Method::Zlib, false},  {6, Method::Lzss, false}, {6, Method::Lzss, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.layout << " " << int(c.method) << " " << c.scramble);
        std::string error;
        fs::path archivePath = dir.Path() / "out.saf";
        ASSERT_TRUE(
            SafWriter({c.layout, c.method, c.scramble}).Pack(dir.Path() / "in", archivePath, error))
            << error;
        ComPtr<IArchive> archive = CreateSafArchive(Utf8ToUtf16(archivePath.string()));
        ASSERT_TRUE(archive);
        ArchiveEntryList list;
        std::map<std::string, int64_t> decoded;
        // decodedSize 0 marks a stored member; for title01.ogg it is 200000 whenever the method
        // encodes.
        for (const ArchiveEntryInfo& e : archive->Enumerate(list)) {
            decoded[Utf16ToUtf8(e.path)] = e.decodedSize;
        }
        // Encoded only where that is smaller: never the random bytes.
        EXPECT_EQ(decoded["bgm/random.bin"], 0);
        EXPECT_EQ(decoded["bgm/title01.ogg"], c.method == Method::Store ? 0 : 200000);
        fs::path out = dir.Path() / "extracted";
        // Clears the previous case's output so the snapshot shows only this extraction.
        fs::remove_all(out);
        ASSERT_TRUE(SafExtractor::Extract(archive.Get(), out, error)) << error;
        EXPECT_EQ(Snapshot(out), expect);
    }
}

// The same bytes from every pack of a tree, whether written to a file or to memory.
TEST(SafWriterTest, OutputIsTheSameEveryTime) {
    TempDir dir;
    MakeTree(dir);
    for (Method method : {Method::Lzss, Method::Zlib}) {
        SafWriter writer({6, method, true});
        std::string error;
        // Two packs of the same tree must give identical bytes, and Build over the tree ReadTree
        // gives must match what Pack wrote.
        ASSERT_TRUE(writer.Pack(dir.Path() / "in", dir.Path() / "1.saf", error)) << error;
        ASSERT_TRUE(writer.Pack(dir.Path() / "in", dir.Path() / "2.saf", error)) << error;
        EXPECT_EQ(ReadFile(dir.Path() / "1.saf"), ReadFile(dir.Path() / "2.saf"));
        SafNode root;
        Bytes memory;
        ASSERT_TRUE(SafWriter::ReadTree(dir.Path() / "in", root, error)) << error;
        ASSERT_TRUE(writer.Build(root, memory, error)) << error;
        EXPECT_EQ(memory, ReadFile(dir.Path() / "1.saf"));
    }
}

TEST(SafWriterTest, NamesTheLayoutCannotHoldAreClearErrors) {
    struct Case {
        int layout;
        Method method;
        std::vector<std::string> names;
        const char* reason;
    } cases[] = {
        {5, Method::Zlib, {"abcdefghijklmnopq.txt"}, "longer than 20 bytes"},
        {5, Method::Zlib, {"a b.txt"}, "space"},
        {5, Method::Zlib, {"\xE6\x97\xA5.txt"}, "two-byte"},
        {6, Method::Zlib, {"\xF0\x9F\x98\x80.txt"}, "CP932"},
        {6, Method::Zlib, {"\xE3\x80\x9C.txt"}, "CP932"}, // a wave dash comes back changed
        {6, Method::Zlib, {"Same.txt", "same.TXT"}, "differs only in case"},
        {6, Method::Zlib, {"back\\slash"}, "backslash"},
        {5, Method::Lzss, {"a.txt"}, "zlib only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        SafNode root;
        // The tree is built in memory, one file holding "x" per name, so Build alone judges the
        // names.
        root.isDir = true;
        for (const std::string& n : c.names) {
            root.children.push_back({n, false, ToBytes("x"), {}});
        }
        Bytes out;
        std::string error;
        // Build must fail and its error must name the reason.
        EXPECT_FALSE(SafWriter({c.layout, c.method, false}).Build(root, out, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(SafWriterTest, ExtractRefusesNamesThatLeaveTheFolder) {
    TempDir dir;
    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
    } cases[] = {
        {"a climbing folder",
         {{"", true, 1, 0, 1}, {"..", true, 2, 0, 1}, {"evil.txt", false, 1, 4, 0}}},
        {"a climbing name", {{"", true, 1, 0, 1}, {"..\\evil.txt", false, 1, 4, 0}}},
        {"an absolute name",
         {{"", true, 1, 0, 1}, {"/tmp", true, 2, 0, 1}, {"evil.txt", false, 1, 4, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes img = BuildV6(c.entries);
        // Every case's file points at sector 1, which holds "evil".
        PutBytes(img, 2048, ToBytes("evil"));
        ComPtr<IArchive> a = CreateSafArchive(Utf8ToUtf16(dir.Write("evil.saf", img).string()));
        ASSERT_TRUE(a);
        std::string error;
        // The target sits two levels under dir, so the checks after it show that nothing, not even
        // the folder, was made before refusing.
        EXPECT_FALSE(SafExtractor::Extract(a.Get(), dir.Path() / "x" / "out", error));
        EXPECT_NE(error.find("unsafe member path"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(dir.Path() / "x"));
        EXPECT_FALSE(fs::exists(dir.Path() / "evil.txt"));
    }
    // A drive prefix makes a name unsafe, while ".." counts only as a whole component, so "..b" is
    // allowed.
    EXPECT_FALSE(SafExtractor::IsSafeMemberPath(u"c:evil.txt"));
    EXPECT_TRUE(SafExtractor::IsSafeMemberPath(u"a/..b/c.txt"));
}

} // namespace
} // namespace velmor::test
