// The saf tool itself, run as a program: exit codes, the listing format, lookups as the
// engine makes them, and hostile archives and folders.
#include "ArchiveTestUtil.h"

#include <cstdio>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>

namespace velmor::test {
namespace {

namespace fs = std::filesystem;

// Every file and folder under root, by relative path; folders map to "<dir>".
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string rel = fs::relative(e.path(), root).string();
        Bytes b = e.is_directory() ? ToBytes("<dir>") : ReadFile(e.path());
        out[rel] = std::string(b.begin(), b.end());
    }
    return out;
}

class SafToolTest : public ::testing::Test {
protected:
    struct Result {
        int code;
        std::string out;
        std::string err;
    };

    // Runs saf with args (a shell command line's words) in the scratch folder; prefix runs
    // before it in the same shell (a resource limit, a timeout).
    Result Run(const std::string& args, const std::string& prefix = "") {
        std::string err = (m_log.Path() / "err.txt").string();
        std::string cmd = "cd '" + m_dir.Path().string() + "' && " + prefix + " '" +
                          std::string(VELMOR_BIN_DIR) + "/saf' " + args + " 2>'" + err + "'";
        FILE* p = ::popen(cmd.c_str(), "r");
        Result r{-1, "", ""};
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
            r.out.append(buf, n);
        }
        int status = ::pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        Bytes e = ReadFile(err);
        r.err.assign(e.begin(), e.end());
        return r;
    }

    fs::path Path(const std::string& rel) const { return m_dir.Path() / rel; }

    TempDir m_dir;
    TempDir m_log; // the tool's standard error, outside the folder it works in
};

TEST_F(SafToolTest, PackListCatExtract) {
    m_dir.Write("in/bgm/title01.ogg", Pattern(200000));
    m_dir.Write("in/a\xE6\x97\xA5\xE6\x9C\xAC.txt", ToBytes("\x93\xfa\x96\x7b")); // "a日本.txt"
    m_dir.Write("in/deep/er/than/that.txt", Pattern(5000, 2));
    m_dir.Write("in/empty.txt", {});
    fs::create_directories(Path("in/nothing"));
    EXPECT_EQ(Run("pack --layout=6 --lzss in g.saf").code, 0);
    Result list = Run("list g.saf");
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out.rfind("a日本.txt\t4\t0\nbgm/title01.ogg\t", 0), 0u) << list.out;
    EXPECT_NE(list.out.find("\t200000\ndeep/er/than/that.txt\t"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\t5000\nempty.txt\t0\t0\n"), std::string::npos) << list.out;
    Result cat = Run("cat g.saf 'DEEP\\er/THAN/that.TXT'");
    EXPECT_EQ(cat.code, 0);
    Bytes that = Pattern(5000, 2);
    EXPECT_EQ(cat.out, std::string(that.begin(), that.end()));
    Result missing = Run("cat g.saf deep/missing.txt");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("no such member"), std::string::npos) << missing.err;
    EXPECT_EQ(Run("extract g.saf out").code, 0);
    EXPECT_EQ(Snapshot(Path("out")), Snapshot(Path("in")));
    // A second extract over the first replaces its files.
    EXPECT_EQ(Run("extract g.saf out").code, 0);
    EXPECT_EQ(Snapshot(Path("out")), Snapshot(Path("in")));
    EXPECT_EQ(Run("pack --layout=5 --lzss in h.saf").code, 2);
    EXPECT_EQ(Run("frobnicate").code, 2);
    Result help = Run("pack --help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--scramble"), std::string::npos);
}

// What is not an archive is named for what it is, and a FIFO is not opened (it would
// block until a writer came).
TEST_F(SafToolTest, ListSaysPlainlyWhatIsNotAnArchive) {
    m_dir.Write("text.txt", ToBytes("hello, world\n"));
    m_dir.Write("folder/a.txt", ToBytes("a"));
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"list folder", "saf: 'folder' is a folder, not a SAF archive\n"},
        {"extract folder out", "saf: 'folder' is a folder, not a SAF archive\n"},
        {"list text.txt", "saf: text.txt: not a SAF archive, or its index is corrupt\n"},
        {"list fifo", "saf: 'fifo' is not a regular file, not a SAF archive\n"},
        {"list none.saf", "saf: none.saf: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        Result r = Run(c.args, "timeout 10"); // 124 should the FIFO block
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.message);
    }
    EXPECT_FALSE(fs::exists(Path("out")));
}

// Folders that share or revisit entries would make a listing or an unpacking endless or
// quadratic; such an index is corrupt.
TEST_F(SafToolTest, AnIndexThatIsNotATreeIsCorrupt) {
    Bytes shared = BuildV6({{"", true, 1, 0, 3},
                            {"a", true, 4, 0, 2},
                            {"b", true, 4, 0, 2},
                            {"c", true, 4, 0, 2},
                            {"x.txt", false, 1, 1, 0},
                            {"y.txt", false, 1, 1, 0}});
    PutBytes(shared, 2048, ToBytes("x"));
    m_dir.Write("shared.saf", shared);
    m_dir.Write("deep.saf", ChainV6(9, std::string(500, 'n')));
    for (const char* name : {"shared.saf", "deep.saf"}) {
        for (std::string command : {"list ", "extract "}) {
            SCOPED_TRACE(command + name);
            Result r = Run(command + name + (command == "list " ? "" : " out"));
            EXPECT_EQ(r.code, 1);
            EXPECT_EQ(r.err, "saf: " + std::string(name) +
                                 ": not a SAF archive, or its index is corrupt\n");
        }
    }
    EXPECT_FALSE(fs::exists(Path("out")));
}

// A stored member whose data run past the end of the archive: the engine reads the two
// bytes there are, the tool says the member is cut short.
TEST_F(SafToolTest, AMemberCutShortByTheArchiveEndIsAnError) {
    Bytes img =
        BuildV6({{"", true, 1, 0, 2}, {"ok.txt", false, 1, 2, 0}, {"cut.txt", false, 2, 10, 0}});
    PutBytes(img, 2048, ToBytes("ok"));
    PutBytes(img, 2 * 2048, ToBytes("cu"));
    m_dir.Write("cut.saf", img);
    Result cat = Run("cat cut.saf cut.txt");
    EXPECT_EQ(cat.code, 1);
    EXPECT_EQ(cat.err, "saf: cut.saf: cut.txt: the member is cut short: the archive holds 2 of "
                       "its 10 bytes\n");
    EXPECT_EQ(Run("cat cut.saf ok.txt").out, "ok");
    Result extract = Run("extract cut.saf out");
    EXPECT_EQ(extract.code, 1);
    EXPECT_NE(extract.err.find("cut.txt: the member is cut short"), std::string::npos)
        << extract.err;
    EXPECT_EQ(Run("list cut.saf").out, "ok.txt\t2\t0\ncut.txt\t10\t0\n");
}

TEST_F(SafToolTest, OutputThatCannotBeWrittenIsAnError) {
    m_dir.Write("in/a.txt", ToBytes("a"));
    ASSERT_EQ(Run("pack in a.saf").code, 0);
    for (const char* args : {"list a.saf", "cat a.saf a.txt", "--help"}) {
        SCOPED_TRACE(args);
        Result r = Run(std::string(args) + " >/dev/full");
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.err.find("standard output: cannot be written"), std::string::npos) << r.err;
    }
}

// "表..\x.txt" in Shift-JIS: the second byte of 表 and the separator are both 0x5C.
TEST_F(SafToolTest, ExtractNamesAnUnsafePath) {
    Bytes img = BuildV6({{"", true, 1, 0, 1}, {"\x95\x5C..\x5Cx.txt", false, 1, 1, 0}});
    PutBytes(img, 2048, ToBytes("x"));
    m_dir.Write("sjis.saf", img);
    Result r = Run("extract sjis.saf out");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("'表..\\x.txt': unsafe member path, it would leave the target folder"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(Path("out")));
}

// Links planted where the tool writes: the temporary file of pack, and folders and files
// inside the target of extract. Nothing is written through any of them.
TEST_F(SafToolTest, NothingIsWrittenThroughAPlantedLink) {
    m_dir.Write("in/sub/x.txt", ToBytes("archive"));
    m_dir.Write("victim/keep.txt", ToBytes("victim"));
    fs::create_symlink(Path("victim/keep.txt"), Path("out.saf.tmp"));
    ASSERT_EQ(Run("pack in out.saf").code, 0);
    EXPECT_EQ(ReadFile(Path("victim/keep.txt")), ToBytes("victim"));
    EXPECT_TRUE(fs::is_symlink(Path("out.saf.tmp")));
    // Only the archive came, no temporary file stayed.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(m_dir.Path())) {
        names.insert(e.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"in", "out.saf", "out.saf.tmp", "victim"}));
    // A failed pack leaves nothing either.
    m_dir.Write("bad/\xF0\x9F\x98\x80.txt", ToBytes("no CP932"));
    EXPECT_EQ(Run("pack bad bad.saf").code, 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.Path()), fs::directory_iterator()), 5)
        << "bad/ and the four before";

    fs::create_directories(Path("out1"));
    fs::create_directory_symlink(Path("victim"), Path("out1/sub"));
    fs::create_directories(Path("out2/sub"));
    fs::create_symlink(Path("victim/keep.txt"), Path("out2/sub/x.txt"));
    struct Case {
        const char* target;
        const char* link;
    } cases[] = {{"out1", "out1/sub"}, {"out2", "out2/sub/x.txt"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Result r = Run(std::string("extract out.saf ") + c.target);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "saf: out.saf: " + std::string(c.link) +
                             ": a symbolic link inside the target folder; nothing is written "
                             "through it\n");
    }
    EXPECT_EQ(Snapshot(Path("victim")),
              (std::map<std::string, std::string>{{"keep.txt", "victim"}}));
}

// A 5 GB file (sparse, so it takes no room) is refused by its size before it is read:
// the pack runs within 1 GiB of address space.
TEST_F(SafToolTest, PackRefusesAFileTooLargeBeforeReadingIt) {
    fs::create_directories(Path("in"));
    m_dir.Write("in/a.txt", ToBytes("a"));
    m_dir.Write("in/huge.bin", {});
    fs::resize_file(Path("in/huge.bin"), 5ull << 30);
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit = ""; // the sanitizer reserves far more address space
#else
    const std::string limit = "ulimit -v 1048576 &&";
#endif
    for (const char* method : {"--zlib", "--lzss", "--store"}) {
        SCOPED_TRACE(method);
        Result r = Run(std::string("pack ") + method + " in big.saf", limit);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, "saf: huge.bin: the archive would pass 4 GiB\n");
        EXPECT_FALSE(fs::exists(Path("big.saf")));
    }
}

} // namespace
} // namespace velmor::test
