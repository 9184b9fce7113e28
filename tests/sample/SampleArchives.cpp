// The built sample game: every picture, sound and atlas cell the engine's screens name is
// in the right archive and inside its picture, every line of the asset list is there, the
// archives have the layouts the engine expects, and mksample gives the same bytes twice.
#include "archive/ArchiveLoad.h"
#include "archive/IArchive.h"
#include "dxdraw/PictureLoader.h"
#include "lib/ComPtr.h"
#include "lib/Text.h"
#include "support/ScratchFolder.h"
#include "xml/XmlNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

using namespace velmor;
namespace fs = std::filesystem;

namespace {

// VELMOR_BIN_DIR comes from the build, and every archive (system.saf, script.saf, sound.saf) and
// every tool (saf, mksample, velmor-script) these tests use is looked up directly inside that
// folder.
const std::string kBin = VELMOR_BIN_DIR;
const std::string kSample = std::string(VELMOR_TEST_DATA) + "/../sample";

// A rectangle of an atlas picture named without extension, where right and bottom are exclusive
// edges, so a cell may end exactly at the picture's width or height.
struct Cell {
    const char* picture;
    int left, top, right, bottom;
};

// Reads a file as raw bytes; a file that cannot be opened yields an empty string, which HeaderByte
// and the two-builds test rely on to fail rather than throw.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opens an archive under kBin by file name; SetUp treats a null result as the sample game not
// being built.
ComPtr<IArchive> Open(const char* name) {
    return CreateSafArchive(Utf8ToUtf16(kBin + "/" + name));
}

// Pictures are stored with one of four extensions but named without one, so each is tried in turn
// and the first hit wins, e.g. "brand" is found as "brand.tif".
bool HasPicture(IArchive* archive, const std::string& name) {
    for (const char* ext : {".jpg", ".tif", ".png", ".bmp"}) {
        if (archive->Exists(Utf8ToUtf16(name + ext))) {
            return true;
        }
    }
    return false;
}

// Loads a picture by its extensionless name, leaving the choice of format to the loader.
ComPtr<DxDraw::DxSurface32> Load(IArchive* archive, const std::string& name) {
    return DxDraw::LoadPicture(archive, Utf8ToUtf16(name), 1);
}

// Parses an attribute holding a comma-separated list of integers and returns the one at index; for
// "3,5", index 1 gives 5, while a missing node, missing attribute or out-of-range index gives 0,
// and a non-numeric part reads as 0 through atoi.
int IntAttribute(const XML::XmlNode* node, const char16_t* name, int index = 0) {
    const XML::XmlAttribute* a = node ? node->FindAttribute(name) : nullptr;
    if (a == nullptr) {
        return 0;
    }
    std::string text = Utf16ToUtf8(a->second);
    std::vector<int> values;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, ',');) {
        values.push_back(std::atoi(part.c_str()));
    }
    return index < static_cast<int>(values.size()) ? values[index] : 0;
}

// The archives and the parsed config.xml are opened once and shared by every test of the suite
// through static members.
class SampleArchives : public ::testing::Test {
protected:
    // Nothing here asserts: a missing archive or unparsable config leaves its member null, and
    // SetUp then stops each test with a message instead of letting it dereference null.
    static void SetUpTestSuite() {
        s_system = Open("system.saf");
        s_script = Open("script.saf");
        s_sound = Open("sound.saf");
        if (s_script) {
            uint64_t size = 0;
            // LoadedBuffer takes ownership of the text returned by LoadArchiveText, and the size
            // out-parameter is what bounds the parse, since the buffer is handed over as raw
            // bytes.
            LoadedBuffer text(static_cast<uint8_t*>(
                LoadArchiveText(s_script.Get(), u"config.xml", nullptr, &size)));
            if (text) {
                s_config = XML::ParseXml(reinterpret_cast<const char*>(text.get()), size, true);
            }
        }
    }
    // Releases the shared archives and config once the suite ends.
    static void TearDownTestSuite() {
        s_system = {};
        s_script = {};
        s_sound = {};
        s_config.reset();
    }

    void SetUp() override {
        // ASSERT in SetUp stops the test body from running, so no test touches a null archive.
        ASSERT_TRUE(s_system && s_script && s_sound) << "the sample game is not built in " << kBin;
        ASSERT_TRUE(s_config) << "config.xml of script.saf does not parse";
    }

    // Returns the child a of the config root, or that child's child b when b is given; null when
    // either is missing.
    static const XML::XmlNode* Element(const char16_t* a, const char16_t* b = nullptr) {
        const XML::XmlNode* n = s_config->FindChild(a);
        return n && b ? n->FindChild(b) : n;
    }
    // Counts the page elements of an album screen; a missing screen gives 0, so the picture loops
    // that use it add nothing.
    static int Pages(const char16_t* album) {
        const XML::XmlNode* n = Element(album);
        return n ? static_cast<int>(n->FindChildren(u"page").size()) : 0;
    }

    // Where a test writes what the tools print and what they build.
    std::string Scratch(const std::string& name) const { return (m_scratch / name).string(); }

    static inline ComPtr<IArchive> s_system, s_script, s_sound;
    static inline XML::XmlTree s_config;
    // Each test gets its own scratch folder, which Scratch joins names onto.
    velmor::test::ScratchFolder m_scratch{"velmor_sample"};
};

TEST_F(SampleArchives, EveryPictureAndSoundTheEngineNamesIsInItsArchive) {
    // The SYSTEM atlas is the only picture expected in system.saf; every other picture here comes
    // from script.saf.
    EXPECT_TRUE(HasPicture(s_system.Get(), "SYSTEM"));
    EXPECT_TRUE(s_system->Exists(u"SUBMIT.WAV"));
    EXPECT_TRUE(s_system->Exists(u"CANCEL.WAV"));
    for (const char16_t* file : {u"_start.txt", u"iv.txt", u"config.xml"}) {
        EXPECT_TRUE(s_script->Exists(file)) << Utf16ToUtf8(file);
    }
    std::vector<std::string> pictures = {"brand",           "title/title",    "title/rm_parts",
                                         "title/cg_thumb1", "title/s_thumb1", "title/backlogface",
                                         "select/selbg",    "turnbg"};
    for (int i = 1; i <= 4; ++i) {
        pictures.push_back("title/rm_base" + std::to_string(i));
    }
    // Each route button has two pictures, suffixed _0 and _1, e.g. "select/SEL_AB_1".
    for (const char* route : {"A", "B", "C", "D", "AB", "CD"}) {
        pictures.push_back(std::string("select/SEL_") + route + "_0");
        pictures.push_back(std::string("select/SEL_") + route + "_1");
    }
    // One page picture per page element, so an album with three pages needs title/cg_p1 to
    // title/cg_p3.
    for (int p = 1; p <= Pages(u"cgalbum"); ++p) {
        pictures.push_back("title/cg_p" + std::to_string(p));
    }
    for (int p = 1; p <= Pages(u"sceneplay"); ++p) {
        pictures.push_back("title/s_p" + std::to_string(p));
    }
    int credits = IntAttribute(Element(u"system", u"ending"), u"credit");
    // A credit count of 0 would make the following loop check nothing, so it must be positive.
    EXPECT_GT(credits, 0);
    for (int i = 1; i <= credits; ++i) {
        char name[16];
        // %02d gives "ed01" for 1 and "ed12" for 12; the 16-byte buffer holds any two- or
        // three-digit count.
        std::snprintf(name, sizeof name, "ed%02d", i);
        pictures.push_back(name);
    }
    for (const std::string& name : pictures) {
        EXPECT_TRUE(HasPicture(s_script.Get(), name)) << name;
    }
    // Each bgm element's name attribute maps to bgm/<name>.ogg in sound.saf.
    for (const XML::XmlNode* bgm : Element(u"system")->FindChildren(u"bgm")) {
        std::u16string music = bgm->FindAttribute(u"name")->second;
        EXPECT_TRUE(s_sound->Exists(u"bgm/" + music + u".ogg")) << Utf16ToUtf8(music);
    }
    EXPECT_TRUE(s_sound->Exists(u"voice/V_TEST.ogg"));
    EXPECT_TRUE(s_sound->Exists(u"se/INS02.ogg"));
}

// The cells the screens cut from the engine's fixed atlases, as the screens name them.
const Cell kFixedCells[] = {
    {"SYSTEM", 0, 40, 800, 240},        // message window background
    {"SYSTEM", 752, 288, 800, 312},     // history button ... quick load button
    {"SYSTEM", 752, 384, 800, 408},     //
    {"SYSTEM", 72, 240, 656, 364},      // the choice frame for three items (and the smaller ones)
    {"SYSTEM", 72, 240, 656, 322},      // question panel
    {"SYSTEM", 752, 408, 776, 432},     // click-wait icon
    {"SYSTEM", 0, 240, 32, 808},        // backlog scroll bar
    {"SYSTEM", 32, 240, 56, 272},       // its thumb
    {"SYSTEM", 680, 432, 776, 456},     // the text view's four click-wait cursor frames
    {"title/title", 0, 0, 800, 600},    // title background
    {"title/title", 0, 608, 760, 888},  // normal menu cells of the three columns
    {"title/title", 0, 896, 760, 1176}, // their cells under the mouse
    {"title/rm_parts", 0, 0, 106, 162}, // the manual's three buttons, both states
    {"title/rm_base1", 0, 0, 800, 600}, {"title/rm_base4", 0, 0, 800, 600},
    {"select/selbg", 0, 0, 800, 600},   {"turnbg", 0, 0, 800, 600},
    {"select/SEL_A_0", 0, 0, 170, 300}, {"select/SEL_AB_1", 0, 0, 356, 300},
    {"select/SEL_D_1", 0, 0, 170, 300}, {"select/SEL_CD_0", 0, 0, 356, 300},
    {"brand", 0, 0, 800, 600},          {"ed01", 0, 0, 800, 600},
};

// The ASSERT only returns from this helper, so one unloadable picture fails its cell and the loop
// goes on with the next.
void ExpectInside(IArchive* archive, const std::string& picture, int l, int t, int r, int b) {
    auto surface = Load(archive, picture);
    ASSERT_TRUE(surface) << picture;
    // For {0, 40, 800, 240} the SYSTEM picture must be at least 800 wide and 240 tall.
    EXPECT_TRUE(l >= 0 && t >= 0 && r <= surface->GetWidth() && b <= surface->GetHeight())
        << picture << " (" << l << ", " << t << ", " << r << ", " << b << ") outside "
        << surface->GetWidth() << " x " << surface->GetHeight();
}

TEST_F(SampleArchives, EveryFixedAtlasCellLiesInsideItsPicture) {
    for (const Cell& c : kFixedCells) {
        // Only the exact name "SYSTEM" selects system.saf.
        IArchive* archive = std::string(c.picture) == "SYSTEM" ? s_system.Get() : s_script.Get();
        ExpectInside(archive, c.picture, c.left, c.top, c.right, c.bottom);
    }
    // The album's, the replay's and the backlog's cells come from config.xml; the script
    // tests check them where they check the rest of that file.
}

TEST_F(SampleArchives, EveryLineOfTheAssetListIsInItsArchive) {
    std::ifstream list(kSample + "/assets.tsv");
    ASSERT_TRUE(list);
    int lines = 0;
    for (std::string line; std::getline(list, line);) {
        // Skips blank lines, '#' comments and the heading row; rfind with position 0 is a prefix
        // test.
        if (line.empty() || line[0] == '#' || line.rfind("ARCHIVE\t", 0) == 0) {
            continue;
        }
        std::stringstream fields(line);
        std::string archive, name;
        // Only the first two tab-separated fields are read: the archive and the name.
        std::getline(fields, archive, '\t');
        std::getline(fields, name, '\t');
        ++lines;
        // Sound names carry their extension and are checked as is; picture names go through
        // HasPicture, and any archive other than sound or system counts as script.
        if (archive == "sound") {
            EXPECT_TRUE(s_sound->Exists(Utf8ToUtf16(name))) << name;
        } else {
            IArchive* a = archive == "system" ? s_system.Get() : s_script.Get();
            EXPECT_TRUE(HasPicture(a, name)) << name;
        }
    }
    // Guards against a list whose every line was skipped.
    EXPECT_GT(lines, 0);
}

// Each format the loader reads is in the game, and decodes with the transparency it was
// drawn with: T is 255 where a character's canvas is empty and 0 on the opaque places.
TEST_F(SampleArchives, PicturesOfEveryFormatLoad) {
    const struct {
        const char* name;
        const char* file;
        int x, y, t; // one pixel's expected transparency byte
    } cases[] = {{"brand", "brand.tif", 10, 10, 0},
                 {"title/backlogface", "title/backlogface.bmp", 0, 0, 255},
                 {"B010000", "B010000.jpg", 400, 300, 0},
                 {"S000100", "S000100.png", 2, 2, 255},
                 {"S000100", "S000100.png", 200, 300, 0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(s_script->Exists(Utf8ToUtf16(c.file))) << c.file;
        auto surface = Load(s_script.Get(), c.name);
        ASSERT_TRUE(surface) << c.name;
        // Byte 3 of the 32-bit pixel is the transparency byte the case expects.
        EXPECT_EQ(surface->GetPixelAddress(c.x, c.y)[3], c.t)
            << c.name << " at " << c.x << ", " << c.y;
    }
}

// Returns one of the first two bytes of a built archive, or 0xFF when the file is missing or
// shorter than two bytes, so the comparisons fail instead of reading past the string.
uint8_t HeaderByte(const char* archive, int index) {
    std::string bytes = ReadAll(kBin + "/" + archive).substr(0, 2);
    return bytes.size() == 2 ? static_cast<uint8_t>(bytes[index]) : 0xFF;
}

TEST_F(SampleArchives, ArchivesHaveTheirLayoutsAndStaySmall) {
    EXPECT_EQ(HeaderByte("system.saf", 1), 6);
    EXPECT_EQ(HeaderByte("system.saf", 0), 0); // zlib, not scrambled
    EXPECT_EQ(HeaderByte("script.saf", 1), 6);
    EXPECT_EQ(HeaderByte("script.saf", 0), 3); // LZSS, scrambled
    EXPECT_EQ(HeaderByte("sound.saf", 1), 5);
    ArchiveEntryList sounds;
    s_sound->Enumerate(sounds);
    EXPECT_FALSE(sounds.empty());
    // Every sound entry must report a decodedSize of 0.
    for (const ArchiveEntryInfo& e : sounds) {
        EXPECT_EQ(e.decodedSize, 0) << Utf16ToUtf8(e.path) << " is not stored as is";
    }
    uintmax_t total = 0;
    for (const char* name : {"system.saf", "script.saf", "sound.saf"}) {
        total += fs::file_size(kBin + "/" + name);
    }
    // The three archives together must stay under 20 MiB, 20,971,520 bytes.
    EXPECT_LT(total, 20u * 1024 * 1024);
}

// std::system runs the line through the shell, so redirections work; WEXITSTATUS extracts the exit
// code from the wait status, which is how the tests see mksample's 1 and 2.
int RunCommand(const std::string& command) {
    return WEXITSTATUS(std::system(command.c_str()));
}

TEST_F(SampleArchives, SafListsEveryArchive) {
    for (const char* name : {"system.saf", "script.saf", "sound.saf"}) {
        std::string out = Scratch(std::string("list_") + name + ".txt");
        // saf list is expected to print one line per entry, so the newline count must equal the
        // number of entries Enumerate reports.
        ASSERT_EQ(RunCommand(kBin + "/saf list " + kBin + "/" + name + " > " + out), 0) << name;
        ArchiveEntryList entries;
        Open(name)->Enumerate(entries);
        std::string listing = ReadAll(out);
        // std::count returns a signed difference type, so the entry count is cast to long for the
        // comparison.
        EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'),
                  static_cast<long>(entries.size()))
            << name;
    }
}

// The scenario tool reads the built game from its archives, as the engine chooses them, and
// finds nothing to report in its scripts, pictures, sounds and config.xml.
TEST_F(SampleArchives, ScriptCheckReportsNothing) {
    std::string out = Scratch("check.txt");
    // stdout and stderr go to the same file, and the check passes only if the tool exits with 0
    // and prints nothing at all.
    EXPECT_EQ(RunCommand(kBin + "/velmor-script check " + kBin + " > " + out + " 2>&1"), 0);
    EXPECT_EQ(ReadAll(out), "");
}

// Two runs side by side into their own folders: the same bytes, and the same as the build's.
TEST_F(SampleArchives, TwoBuildsGiveTheSameBytes) {
    // Separate folders keep the two concurrent runs from writing the same archive files.
    fs::path dirs[2] = {Scratch("run1"), Scratch("run2")};
    int results[2] = {-1, -1};
    std::thread runs[2];
    for (int i = 0; i < 2; ++i) {
        fs::create_directories(dirs[i]);
        // i is captured by value and each thread writes only its own slot of results; both threads
        // are joined before those slots are read.
        runs[i] = std::thread([&, i] {
            results[i] = RunCommand(kBin + "/mksample " + kSample + " " + dirs[i].string());
        });
    }
    for (std::thread& t : runs) {
        t.join();
    }
    ASSERT_EQ(results[0], 0);
    ASSERT_EQ(results[1], 0);
    for (const char* name : {"system.saf", "script.saf", "sound.saf"}) {
        std::string first = ReadAll(dirs[0] / name);
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_TRUE(first == ReadAll(dirs[1] / name)) << name << " differs between two runs";
        // Comparing with the archives in kBin also shows that the build's own archives are the
        // ones mksample produces.
        EXPECT_TRUE(first == ReadAll(kBin + "/" + name)) << name << " differs from the build's";
    }
}

TEST_F(SampleArchives, HelpIsAnAnswerAndAWrongCallIsNot) {
    std::string out = Scratch("help.txt");
    // --help must exit 0 with the usage on stdout; a single argument must exit 2 with the usage on
    // stderr, which is why the second run redirects 2>.
    EXPECT_EQ(RunCommand(kBin + "/mksample --help > " + out), 0);
    EXPECT_EQ(ReadAll(out).rfind("usage: mksample", 0), 0u) << ReadAll(out);
    EXPECT_EQ(RunCommand(kBin + "/mksample only-one 2> " + out), 2);
    EXPECT_EQ(ReadAll(out).rfind("usage: mksample", 0), 0u) << ReadAll(out);
}

// Faults in the sources stop the build with the file, the line and the reason, and leave
// no archive behind.
TEST_F(SampleArchives, FaultsInTheSourcesAreReportedWithFileAndLine) {
    const std::string fine = "script\tB010000\tbackground\t800\t600\ta gate\n";
    const struct {
        const char* start;
        std::string assets;
        const char* message;
    } cases[] = {
        {"一行目\n二行目\n笑顔\xF0\x9F\x98\x80です\n", fine,
         "_start.txt(3): the character U+1F600 cannot be written in Shift-JIS"},
        {"一行目\n", fine + "script\t../outside\tbackground\t800\t600\tescapes\n",
         "assets.tsv(2): the name '../outside' must be a relative path"},
        {"一行目\n", fine + "sound\t/bgm/A.ogg\tbgm\t0\t0\tabsolute\n",
         "assets.tsv(2): the name '/bgm/A.ogg' must be a relative path"},
        {"一行目\n", fine + fine, "assets.tsv(2): 'B010000' is listed already on line 1"},
        {"一行目\n", fine + "script\tB020000\tbackground\tbig\t600\tno width\n",
         "assets.tsv(2): expected ARCHIVE, NAME, KIND, W, H and DESCRIPTION"},
        {"一行目\n", "script\tP010000\tposter\t800\t600\tunknown\n",
         "assets.tsv(1): unknown picture kind 'poster'"},
    };
    // The same folder serves every case; remove_all clears it first, so an archive left by an
    // earlier case cannot satisfy or spoil the check of the next.
    const fs::path dir = Scratch("bad");
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir / "script");
        // config.xml comes from the real sample, so only assets.tsv and _start.txt differ between
        // cases.
        fs::copy_file(kSample + "/config.xml", dir / "config.xml");
        // Each temporary ofstream is flushed and closed at the end of its statement, before
        // mksample reads the file.
        std::ofstream(dir / "assets.tsv") << c.assets;
        std::ofstream(dir / "script" / "_start.txt") << c.start;
        std::string err = (dir / "err.txt").string();
        // A fault in the sources must exit with 1, unlike the usage error's 2.
        EXPECT_EQ(RunCommand(kBin + "/mksample " + dir.string() + " " + (dir / "out").string() +
                             " 2> " + err),
                  1)
            << c.message;
        // The expected message may appear anywhere in stderr.
        EXPECT_NE(ReadAll(err).find(c.message), std::string::npos) << ReadAll(err);
        // The failed build must not leave a script.saf in the output folder.
        EXPECT_FALSE(fs::exists(dir / "out" / "script.saf")) << c.message;
    }
}

} // namespace
