// velmor-script check on a whole game: a small game folder that passes, and copies of it with
// one fault each, which the check lists with its file and line.
#include "ScriptTestUtil.h"
#include "ToolRun.h"

#include "archive/SafWriter.h"
#include "script/screens/Manual.h"
#include "script/screens/TitleScreen.h"
#include "script/story/SystemImageCells.h"
#include "support/ScratchFolder.h"

#include "SoundEncoder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace velmor::TextScript::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAreArray;
using ::testing::IsSupersetOf;

// Creates the parent folders first so deep paths such as script/sound/bgm/M01.ogg need one call;
// binary mode keeps Shift-JIS and BMP bytes unchanged.
void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A black 8-bit BMP of `width` × `height` with a one-colour palette.
std::string Bmp(int32_t width, int32_t height) {
    std::string b = "BM";
    // Appends v least significant byte first: put(40, 4) appends 28 00 00 00.
    auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            b.push_back(char((v >> (8 * i)) & 0xFF));
        }
    };
    // Rows are padded to a multiple of four bytes: width 10 gives 12 bytes a row, so height 20
    // needs 240 pixel bytes.
    const uint32_t row = (uint32_t(width) + 3) / 4 * 4;
    const uint32_t pixels = row * uint32_t(height);
    // File size: 14-byte file header, 40-byte info header and 4-byte palette, 58 bytes, then the
    // pixels; 58 is also the pixel offset two fields later.
    put(14 + 40 + 4 + pixels, 4);
    put(0, 4);
    put(14 + 40 + 4, 4);
    put(40, 4);
    put(uint32_t(width), 4);
    put(uint32_t(height), 4);
    put(1, 2);
    // 8 bits a pixel, so each zero pixel byte picks the palette's one colour.
    put(8, 2);
    for (uint32_t v : {0u, pixels, 2835u, 2835u, 1u, 0u}) {
        put(v, 4);
    }
    put(0, 4); // the palette's one colour
    return b + std::string(pixels, '\0');
}

// The least picture that holds every cell of `cells`.
std::string BmpHolding(const std::vector<RECT>& cells) {
    // Starting at 1 keeps an empty list from giving a zero-sized picture; cells (0,0)-(96,48) and
    // (10,60)-(20,70) give 96 × 70.
    int32_t right = 1;
    int32_t bottom = 1;
    for (const RECT& c : cells) {
        right = std::max(right, int32_t(c.right));
        bottom = std::max(bottom, int32_t(c.bottom));
    }
    return Bmp(right, bottom);
}

mksample::SoundBuffer Tone() {
    mksample::SoundBuffer tone(1, 2205, false);
    for (size_t i = 0; i < tone.Frames(); ++i) {
        // Frames 0 to 49 are -0.25, 50 to 99 are 0.25, and so on over the 2205 frames.
        tone.Add(i, (i / 50) % 2 ? 0.25 : -0.25);
    }
    return tone;
}

std::string Ogg() {
    // The cut-short case expects each call to give bytes of the same length, since its message
    // uses the size taken at the test's start.
    const std::vector<uint8_t> bytes = mksample::EncodeOggVorbis(Tone(), 0.1f, 1);
    return std::string(bytes.begin(), bytes.end());
}

std::string Wave() {
    const std::vector<uint8_t> bytes = mksample::EncodeWave(Tone());
    return std::string(bytes.begin(), bytes.end());
}

// The sounds are stored as they are, as the game streams them.
bool Pack(const fs::path& folder, const fs::path& archive,
          SafPackOptions::Method method = SafPackOptions::Method::Zlib) {
    std::string error;
    SafPackOptions options;
    options.method = method;
    // A failed pack records the writer's message but does not stop the test.
    const bool packed = SafWriter(options).Pack(folder, archive, error);
    EXPECT_TRUE(packed) << error;
    return packed;
}

// The comments number the lines as an editor does; expected messages cite them, as _start.txt(2)
// for CHR and _start.txt(8) for the effect.
const char* const kScript = ".GRP B010000\n" // 1
                            ".CHR S010101\n" // 2: H010000, S000100 and S000001
                            ".WAV M01\n"     // 3
                            "@S0001\n"       // 4
                            "【紗良】\n"     // 5
                            "こんにちは。\n" // 6
                            "\n"             // 7
                            ".S1A SE_A\n"    // 8
                            "やあ。\n"       // 9
                            "\n"             // 10
                            ".LAB SCENE\n"   // 11
                            "おわり。\n";    // 12

const char* const kButtons = "exit=\"0,0,10,10,0,0,0,10\" prev=\"0,0,10,10,0,0,0,10\" "
                             "next=\"0,0,10,10,0,0,0,10\"";

// faceNumber "0" passes the check; "1" makes it report the backlog cell (48,0)-(96,48) as outside
// the 48 × 48 backlogface picture.
std::string Config(const std::string& faceNumber) {
    return std::string("<config>\n"
                       "<system>\n"
                       "<name first=\"a\" last=\"b\"/>\n"
                       "<title menu=\"524,248\"/>\n"
                       "<ending credit=\"1\"/>\n"
                       "<bgm mode=\"title\" name=\"TITLE\"/>\n"
                       "<chr><pos name=\"*\" x=\"0\"/></chr>\n"
                       "<chl><pos name=\"*\" x=\"0\"/></chl>\n"
                       "<backlog>\n"
                       "<face chr=\"S\" number=\"") +
           faceNumber + "\"/>\n" + // line 10
           "</backlog>\n"
           "</system>\n"
           "<cgalbum thumbsize=\"140,105\" " +
           kButtons + ">\n" + // line 13
           "<page>\n"
           "<cg pos=\"100,140\" flag=\"E01\">E010000</cg>\n" // line 15
           "</page>\n"
           "</cgalbum>\n"
           "<sceneplay thumbsize=\"140,105\" " +
           kButtons + ">\n" +
           "<page>\n"
           "<cg pos=\"100,140\" flag=\"SCENE\"/>\n"
           "</page>\n"
           "</sceneplay>\n"
           "</config>\n";
}

// Writes the small game into `game`: the system archive packed from `root`/pack, the scripts,
// pictures and sounds as the folders script/data and script/sound.
void WriteGame(const fs::path& root, const fs::path& game) {
    // The archive's sources sit in root/pack beside the game; the system-sound case finds them as
    // the game's parent_path() / "pack", so game must lie directly in root.
    Write(root / "pack/SYSTEM.bmp", BmpHolding(SystemImageCells()));
    Write(root / "pack/SUBMIT.WAV", Wave());
    Write(root / "pack/CANCEL.WAV", Wave());
    fs::create_directories(game);
    Pack(root / "pack", game / "system.saf");
    const fs::path data = game / "script/data";
    // The script goes in as Shift-JIS bytes, as the game's files hold it.
    Write(data / "_start.txt", Sjis(kScript));
    Write(data / "iv.txt", "");
    Write(data / "config.xml", Config("0"));
    // Each picture the script and config name, at 8 × 6; removing S000001 or E010000 gives two of
    // the faults.
    for (const char* name : {"B010000", "H010000", "S000100", "S000001", "ed01", "E010000"}) {
        Write(data / (std::string(name) + ".bmp"), Bmp(8, 6));
    }
    Write(data / "title/title.bmp", BmpHolding(TitleScreen::AtlasCells()));
    Write(data / "title/backlogface.bmp", Bmp(48, 48));
    Write(data / "brand.bmp", Bmp(8, 6));
    Write(data / "title/rm_parts.bmp", BmpHolding(Manual::PartsCells()));
    for (int page = 0; page < Manual::kPages; ++page) {
        Write(data / (Utf16ToUtf8(Manual::PagePicture(page)) + ".bmp"), Bmp(8, 6));
    }
    for (const char* prefix : {"cg_", "s_"}) {
        Write(data / "title" / (std::string(prefix) + "p1.bmp"), Bmp(10, 20));
        // Thumbnails are 280 × 210, twice the config's thumbsize of 140,105.
        Write(data / "title" / (std::string(prefix) + "thumb1.bmp"), Bmp(280, 210));
    }
    // One encoding serves every sound: M01 for the WAV line, TITLE for the config's bgm, S0001 for
    // the voice line and SE_A for the effect.
    const std::string ogg = Ogg();
    for (const char* path : {"bgm/M01.ogg", "bgm/TITLE.ogg", "voice/S0001.ogg", "voice/V_TEST.ogg",
                             "se/SE_A.ogg", "se/INS02.ogg"}) {
        Write(game / "script/sound" / path, ogg);
    }
}

// breakIt changes a freshly written game; an empty lines means exit code 0, and onlyThese picks an
// exact match over a superset.
struct BrokenGame {
    const char* fault;
    std::function<void(const fs::path& game)> breakIt;
    std::vector<std::string> lines;
    bool onlyThese = true; // else among others
};

TEST(ScriptToolGameCheckTest, ListsEachFaultOfAGameWithItsFileAndLine) {
    const std::string kOgg = Ogg();
    const std::vector<BrokenGame> cases{
        {"nothing", [](const fs::path&) {}, {}},
        {"a missing picture",
         [](const fs::path& g) { fs::remove(g / "script/data/S000001.bmp"); },
         {"_start.txt(2): CHR S010101: Script Error: file not found 'S000001'."}},
        {"a picture that does not decode",
         [](const fs::path& g) {
             // The picture is now found only under a .jpg name, whose data does not decode.
             fs::remove(g / "script/data/B010000.bmp");
             Write(g / "script/data/B010000.jpg", "\xFF\xD8\xFF\xE0 not a JPEG");
         },
         {"_start.txt(1): GRP B010000: Script Error: JPEG decode error 'B010000'."}},
        {"a cell outside its picture",
         [](const fs::path& g) { Write(g / "script/data/config.xml", Config("1")); },
         {"config.xml(10): backlog face: the cell (48,0)-(96,48) lies outside "
          "'title/backlogface' (48 x 48)"}},
        {"a missing voice",
         [](const fs::path& g) { fs::remove(g / "script/sound/voice/S0001.ogg"); },
         {"voices missing for 紗良 (S): 1",
          "_start.txt(4): voice S0001: 'voice/S0001.ogg' is missing"}},
        {"a thumbnail whose picture is missing",
         [](const fs::path& g) { fs::remove(g / "script/data/E010000.bmp"); },
         {"config.xml(15): cgalbum E010000: Script Error: file not found 'E010000'."}},
        {"a judge table naming a missing label",
         [](const fs::path& g) {
             Write(g / "script/data/iv.txt", std::string(20, '\n') + "#1\nGONE\n");
         },
         {"iv.txt(21): ラベルが見つかりません。[GONE]"}},
        {"an Ogg file that does not open",
         [](const fs::path& g) {
             const std::string ogg = Ogg();
             // Forty bytes of a real Ogg: the file is present but does not open.
             Write(g / "script/sound/se/SE_A.ogg", ogg.substr(0, 40));
         },
         {"_start.txt(8): effect SE_A: 'se/SE_A.ogg' does not open as Ogg Vorbis"}},
        {"a system sound that is no wave",
         [](const fs::path& g) {
             fs::path pack = g.parent_path() / "pack";
             // Only twelve bytes, no full wave; system.saf is then packed again from the folder.
             Write(pack / "CANCEL.WAV", "RIFF....WAVE");
             fs::remove(g / "system.saf");
             Pack(pack, g / "system.saf");
         },
         {"system.saf: 'CANCEL.WAV' does not open as RIFF WAVE"}},
        {"the archives, and a member the archive's end cuts short",
         [](const fs::path& g) {
             // Packing both folders and removing the loose one leaves only archives; sounds are
             // stored as they are, so cutting 100 bytes off sound.saf shortens V_TEST.ogg by 100.
             Pack(g / "script/data", g / "script.saf");
             Pack(g / "script/sound", g / "sound.saf", SafPackOptions::Method::Store);
             fs::remove_all(g / "script");
             fs::resize_file(g / "sound.saf", fs::file_size(g / "sound.saf") - 100);
         },
         {"sound.saf: 'voice/V_TEST.ogg' is cut short: the archive holds " +
              std::to_string(kOgg.size() - 100) + " of its " + std::to_string(kOgg.size()) +
              " bytes",
          "sound.saf: the voice test: 'voice/V_TEST.ogg' does not open as Ogg Vorbis"}},
        {"a sound stored compressed",
         [](const fs::path& g) {
             // Here the sounds are compressed with the default Zlib; matching as a superset
             // requires only the M01 line among the reports.
             Pack(g / "script/data", g / "script.saf");
             Pack(g / "script/sound", g / "sound.saf");
             fs::remove_all(g / "script");
         },
         {"_start.txt(3): WAV M01: 'bgm/M01.ogg' is stored compressed; the game streams its "
          "sounds only as they are stored"},
         false},
    };
    // The scripts' lines are those an editor shows (the comments on kScript).
    for (const BrokenGame& c : cases) {
        // A new folder and a new game for each case, so no fault carries over to the next.
        velmor::test::ScratchFolder scratch("game-check");
        WriteGame(scratch.Path(), scratch / "game");
        c.breakIt(scratch / "game");
        ToolResult r = RunTool("check --game=" + (scratch / "game").string());
        EXPECT_EQ(r.code, c.lines.empty() ? 0 : 1) << c.fault;
        if (c.onlyThese) {
            EXPECT_THAT(r.lines, ElementsAreArray(c.lines)) << c.fault;
        } else {
            EXPECT_THAT(r.lines, IsSupersetOf(c.lines)) << c.fault;
        }
    }
}

} // namespace
} // namespace velmor::TextScript::test
