// The settings file: reading every key with its defaults and corrections, writing it
// back without losing what else the file holds, and the per-user data folder.
#include "misc/Settings.h"
#include "lib/Text.h"
#include "misc/ProfileFile.h"
#include "platform/Platform.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>

using namespace velmor;
namespace fs = std::filesystem;

namespace {

// A scratch folder by its path as a string, the form the settings take.
class TempFolder {
public:
    // The path as a std::string, the form that SettingsEnvironment and IniPath concatenate.
    std::string Path() const { return m_folder.Path().string(); }

private:
    test::ScratchFolder m_folder{"velmor-settings"};
};

// Reads the whole file in binary so the CRLF endings are compared as written; a file that cannot
// be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary mode keeps \r\n as given, which the round-trip test relies on.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Parses text as an ini file and reads a record from it, touching neither the process-wide
// settings nor any file.
SettingsRecord ReadText(const std::string& text) {
    ProfileFile profile;
    profile.Parse(text);
    return ReadSettings(profile);
}

// Points the process-wide settings at `folder` as $XDG_DATA_HOME.
bool LoadFrom(const TempFolder& folder) {
    // The fields are the base folder, the data home and the home folder; with a base that does not
    // exist and an empty home, the data folder comes from the scratch folder.
    return LoadSettings(SettingsEnvironment{"/nonexistent/base", folder.Path(), ""});
}

std::string IniPath(const TempFolder& folder) {
    // The ini file sits in the data folder that GetDataFolder reports after LoadFrom.
    return folder.Path() + "/tessaly/velmor_trial/velmor.ini";
}

// The exact text a save of a default record writes: every key in a fixed order, the message speeds
// as table indices (MessageWait=2 for 200, MessageSkip=3 for 600), empty window position and no
// Options line.
const char* const kDefaultFile = "[velmor]\n"
                                 "FullScreen=0\n"
                                 "DisplaySpeed=0\n"
                                 "TextSkip1=1\n"
                                 "TextSkip2=1\n"
                                 "StepBackAsk=1\n"
                                 "WheelStepBack=0\n"
                                 "BaseColor=64,64,240,160\n"
                                 "FontName=ＭＳ 明朝\n"
                                 "EnableVoice=1\n"
                                 "EnableBgm=1\n"
                                 "EnableSe=1\n"
                                 "MainVolume=50\n"
                                 "BgmVolume=50\n"
                                 "VoiceVolume=50\n"
                                 "SeVolume=50\n"
                                 "TextSize=100\n"
                                 "SkipFrame=1\n"
                                 "RefreshRate=0\n"
                                 "SoundFreq=0\n"
                                 "SoundPriority=0\n"
                                 "StreamSize=4\n"
                                 "MessageWait=2\n"
                                 "MessageSkip=3\n"
                                 "WindowX=\n"
                                 "WindowY=\n"
                                 "WindowWidth=0\n"
                                 "WindowHeight=0\n"
                                 "ScaleMode=fit\n"
                                 "ScaleFilter=sharp\n"
                                 "MuteInBackground=0\n"
                                 "SelfVoicing=0\n"
                                 "SelfVoicingOverVoices=0\n"
                                 "TextLog=\n"
                                 "TextClipboard=0\n"
                                 "Bind.GoOn=Enter,KPEnter,Space,pad:a\n"
                                 "Bind.HideWindow=Escape,KP0,pad:b\n"
                                 "Bind.Skip=LCtrl,RCtrl,KP7,KP9,pad:rightshoulder\n"
                                 "Bind.Auto=pad:x\nBind.Backlog=pad:y\nBind.QuickSave=pad:back\n"
                                 "Bind.QuickLoad=\nBind.StepBack=pad:leftshoulder\n"
                                 "Bind.FullScreen=\nBind.Quit=F12\nIgnoreControllers=0\n";

} // namespace

TEST(Settings, MissingFileGivesDefaultsAndIsWrittenInFull) {
    TempFolder tmp;
    ASSERT_TRUE(LoadFrom(tmp));
    EXPECT_EQ(GetDataFolder(), tmp.Path() + "/tessaly/velmor_trial");
    const SettingsRecord& s = GetSettings();
    EXPECT_EQ(s, SettingsRecord());
    EXPECT_EQ(s.fullScreen, 0); // the default "2" means a window
    EXPECT_EQ(s.mainVolume, 50);
    // The record holds the table value, not the index the file stores: the default index 2 reads
    // as 200.
    EXPECT_EQ(s.messageWait, 200);
    EXPECT_EQ(s.messageSkip, 600);
    EXPECT_EQ(s.streamSize, 4);
    EXPECT_EQ(s.fontName, u"ＭＳ 明朝");

    ASSERT_TRUE(SaveSettings(false));
    EXPECT_EQ(ReadFile(IniPath(tmp)), kDefaultFile);
    // Nothing but the file is left behind: the temporary file was renamed into place.
    size_t entries = 0;
    // Counts entries in the data folder; a temporary file left beside the ini would make this 2.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(GetDataFolder())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST(Settings, ReadingValues) {
    struct Case {
        const char* line;
        std::function<bool(const SettingsRecord&)> check;
    };
    // Each case reads a one-line section and checks only the field it names; the other fields are
    // not examined.
    const Case cases[] = {
        {"FullScreen=1", [](auto& s) { return s.fullScreen == 1; }},
        {"FullScreen=2", [](auto& s) { return s.fullScreen == 0; }},
        {"FullScreen=01", [](auto& s) { return s.fullScreen == 0; }},
        {"DisplaySpeed=257", [](auto& s) { return s.displaySpeed == 1; }},
        {"TextSkip1=", [](auto& s) { return s.textSkip1 == 1; }},
        {"TextSkip2=0", [](auto& s) { return s.textSkip2 == 0; }},
        {"StepBackAsk=0", [](auto& s) { return s.stepBackAsk == 0; }},
        {"WheelStepBack=1", [](auto& s) { return s.wheelStepBack == 1; }},
        {"BaseColor=10,20",
         [](auto& s) {
             // Missing parts of the colour become 0: "10,20" gives 10, 20, 0, 0.
             return s.baseColor == std::array<uint8_t, 4>{10, 20};
         }},
        {"BaseColor=1, 2,3 ,4",
         [](auto& s) {
             return s.baseColor == std::array<uint8_t, 4>{1, 2, 3};
         }},
        {"BaseColor=", [](auto& s) { return s.baseColor == SETTINGS().baseColor; }},
        {"BaseColor=red", [](auto& s) { return s.baseColor == std::array<uint8_t, 4>{}; }},
        {"BaseColor=-1,256,511,0",
         [](auto& s) {
             // Each part keeps the low 8 bits of its number: -1 gives 255, 256 gives 0 and 511
             // gives 255.
             return s.baseColor == std::array<uint8_t, 4>{255, 0, 255, 0};
         }},
        {"FontName=", [](auto& s) { return s.fontName.empty(); }},
        {"EnableVoice=-1", [](auto& s) { return s.enableVoice == 0; }},
        {"EnableBgm=", [](auto& s) { return s.enableBgm == 1; }},
        {"EnableSe=0", [](auto& s) { return s.enableSe == 0; }},
        {"MainVolume=-5", [](auto& s) { return s.mainVolume == 0; }},
        {"MainVolume=", [](auto& s) { return s.mainVolume == 50; }},
        {"MainVolume=300", [](auto& s) { return s.mainVolume == 44; }}, // low 8 bits
        {"BgmVolume=75%", [](auto& s) { return s.bgmVolume == 75; }},
        {"SeVolume=x", [](auto& s) { return s.seVolume == 0; }},
        {"TextSize=150", [](auto& s) { return s.textSize == 150; }},
        {"TextSize=130", [](auto& s) { return s.textSize == 100; }}, // not a size offered
        {"TextSize=125%", [](auto& s) { return s.textSize == 125; }},
        {"SkipFrame=-3", [](auto& s) { return s.skipFrame == 1; }},
        {"SkipFrame=0", [](auto& s) { return s.skipFrame == 0; }},
        {"RefreshRate=", [](auto& s) { return s.refreshRate == 0; }},
        {"SoundFreq=99999999999", [](auto& s) { return s.soundFreq == INT32_MAX; }},
        {"StreamSize=", [](auto& s) { return s.streamSize == 4; }},
        {"StreamSize=-8", [](auto& s) { return s.streamSize == 4; }},
        {"MessageWait=0", [](auto& s) { return s.messageWait == 0; }},
        {"MessageWait=3", [](auto& s) { return s.messageWait == 400; }},
        {"MessageWait=9", [](auto& s) { return s.messageWait == 200; }}, // outside the table
        {"MessageWait=-1", [](auto& s) { return s.messageWait == 200; }},
        {"MessageSkip=4", [](auto& s) { return s.messageSkip == 1000; }},
        {"MessageSkip=5", [](auto& s) { return s.messageSkip == 600; }},
        {"MessageSkip=", [](auto& s) { return s.messageSkip == 600; }},
        {"Options=-W -S", [](auto& s) { return s.options == u"-W -S"; }},
        {"  mainvolume = \"20\" ", [](auto& s) { return s.mainVolume == 20; }},
    };
    for (const Case& c : cases) {
        // Each line is put under a [velmor] header, since keys outside that section are not read.
        EXPECT_TRUE(c.check(ReadText(std::string("[velmor]\n") + c.line + "\n"))) << c.line;
    }
}

// One picture in n frames lets n - 1 pass; automatic starts by drawing every frame.
TEST(Settings, TheFrameSkipOfEachDrawingSpeed) {
    const std::pair<int32_t, int32_t> cases[] = {{1, 0}, {2, 1}, {4, 3}, {8, 7}, {16, 15}, {0, 0}};
    for (auto [speed, skip] : cases) {
        EXPECT_EQ(FrameSkipFor(speed), skip) << speed;
    }
}

TEST(Settings, KeysOutsideTheSectionAreNotRead) {
    // The key before any section and the one under [other] are ignored, while [VELMOR] matches
    // despite its case, so mainVolume keeps 50 and seVolume reads 30.
    SettingsRecord s = ReadText("MainVolume=10\n[other]\nMainVolume=20\n[VELMOR]\nSeVolume=30\n");
    EXPECT_EQ(s.mainVolume, 50);
    EXPECT_EQ(s.seVolume, 30);
}

TEST(Settings, LongValuesAreCut) {
    std::u16string longName(40, u'明');
    SettingsRecord s = ReadText("[velmor]\nFontName=" + Utf16ToUtf8(longName) + "\n");
    // A 40-character face name is cut to kFontNameChars by the settings reader.
    EXPECT_EQ(s.fontName, longName.substr(0, kFontNameChars));

    ProfileFile profile;
    profile.Parse("[velmor]\nOptions=" + std::string(300, 'x') + "\n");
    // ProfileFile cuts as well, whatever the key: a 300-character value is stored at kValueChars.
    EXPECT_EQ(profile.Find(u"velmor", u"Options")->size(), ProfileFile::kValueChars);
}

// Reading trims blanks and one pair of enclosing quotes; what was written must still
// read back whole (a fuzzer found a face name of quotes shrinking on every run).
TEST(Settings, ValuesWithBlankOrQuotedEndsSurviveARoundTrip) {
    // The values cover doubled quotes, single quotes, a leading or a trailing blank, an unmatched
    // quote and inner quotes; for each, Parse of the written text must give it back unchanged
    // through Find.
    for (std::u16string value : {u"\"\"\"\"", u"'ab'", u" lead", u"trail ", u"\"x", u"a \"b\" c"}) {
        ProfileFile profile;
        profile.Set(u"velmor", u"FontName", value);
        ProfileFile again;
        again.Parse(profile.Text());
        EXPECT_EQ(again.Find(u"velmor", u"FontName"), value) << profile.Text();
    }
}

TEST(Settings, RoundTripKeepsTheFileAndCorrectsFullScreen) {
    TempFolder tmp;
    // The data folder is made first so the hand-written file is in place before LoadSettings reads
    // it.
    fs::create_directories(tmp.Path() + "/tessaly/velmor_trial");
    // CRLF endings, a comment, a lower-case key, an unknown key and a second section check that a
    // save keeps the file's own lines and only rewrites or adds the settings' keys.
    WriteFile(IniPath(tmp), "; the player's notes\r\n"
                            "[velmor]\r\n"
                            "fullscreen=2\r\n"
                            "MessageWait=3\r\n"
                            "Options=-S\r\n"
                            "Unknown=kept\r\n"
                            "\r\n"
                            "[other]\r\n"
                            "MainVolume=7\r\n");
    ASSERT_TRUE(LoadFrom(tmp));
    EXPECT_EQ(GetSettings().messageWait, 400);
    GetSettings().mainVolume = 80;
    GetSettings().fontName = u"IPA明朝\nbroken";
    ASSERT_TRUE(SaveSettings(false));

    std::string text = ReadFile(IniPath(tmp));
    // rfind at position 0 tests a prefix: known keys keep their lines, fullscreen=2 is rewritten
    // as FullScreen=0, and the keys the file lacked follow the unknown one, starting with
    // DisplaySpeed.
    EXPECT_EQ(text.rfind("; the player's notes\r\n[velmor]\r\nFullScreen=0\r\nMessageWait=3\r\n"
                         "Options=-S\r\nUnknown=kept\r\nDisplaySpeed=0\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("MainVolume=80\r\n"), std::string::npos);
    // The line break inside the face name is written as a space, so it cannot split the line.
    EXPECT_NE(text.find("FontName=IPA明朝 broken\r\n"), std::string::npos);
    // The added keys end with IgnoreControllers, and the blank line and [other] section follow
    // untouched.
    EXPECT_NE(text.find("IgnoreControllers=0\r\n\r\n[other]\r\nMainVolume=7\r\n"),
              std::string::npos);

    // Read back, the file gives the record that was saved (the line break was a space).
    SettingsRecord saved = GetSettings();
    // The expected record takes the space form, since that is what the file now holds.
    saved.fontName = u"IPA明朝 broken";
    ASSERT_TRUE(LoadFrom(tmp));
    EXPECT_EQ(GetSettings(), saved);
}

TEST(Settings, WritingIndicesOfValues) {
    SettingsRecord s;
    s.messageWait = 50;
    s.messageSkip = 1;
    s.displaySpeed = 7;
    s.baseColor = {255, 0, 128, 1};
    ProfileFile profile;
    // With the third argument true FullScreen is written 1 although the record's fullScreen is 0;
    // 50 and 1 are position 1 of their tables, and a displaySpeed of 7 is written as 1.
    WriteSettings(profile, s, true);
    EXPECT_EQ(profile.Get(u"velmor", u"MessageWait", u""), u"1");
    EXPECT_EQ(profile.Get(u"velmor", u"MessageSkip", u""), u"1");
    EXPECT_EQ(profile.Get(u"velmor", u"DisplaySpeed", u""), u"1");
    EXPECT_EQ(profile.Get(u"velmor", u"FullScreen", u""), u"1");
    EXPECT_EQ(profile.Get(u"velmor", u"BaseColor", u""), u"255,0,128,1");
    // A default record writes no Options line.
    EXPECT_FALSE(profile.Find(u"velmor", u"Options"));
    // Values outside the tables are written as the default index.
    s.messageWait = 123;
    s.messageSkip = 2;
    WriteSettings(profile, s, false);
    EXPECT_EQ(profile.Get(u"velmor", u"MessageWait", u""), u"2");
    EXPECT_EQ(profile.Get(u"velmor", u"MessageSkip", u""), u"3");
}

// The window's place and size are kept as written, however wrong (the window checks them
// against the displays when it opens); scaling words the file does not know give the
// defaults, and what was read is written back as it was.
TEST(Settings, TheWindowSetupRoundTripsAndUnknownWordsGiveTheDefaults) {
    struct Case {
        const char* lines;
        WindowSetup expected;
        bool mute;
    };
    // A default WindowSetup supplies the expected x, y, mode and filter where the file gives
    // nothing usable.
    const WindowSetup d;
    // The second case shows the corrections: an empty X keeps the default, -5 is kept, 99999999999
    // is clamped to INT32_MAX, Stretch in capitals is not known and gives the default mode, and
    // yes reads as 0.
    const Case cases[] = {
        {"WindowX=-300\nWindowY=40\nWindowWidth=1600\nWindowHeight=1244\nScaleMode=integer\n"
         "ScaleFilter=nearest\nMuteInBackground=1\n",
         {-300, 40, 1600, 1244, ScaleMode::Integer, ScaleFilter::Nearest},
         true},
        {"WindowX=\nWindowWidth=-5\nWindowHeight=99999999999\nScaleMode=Stretch\n"
         "ScaleFilter=\nMuteInBackground=yes\n",
         {d.x, d.y, -5, INT32_MAX, d.mode, d.filter},
         false},
        {"ScaleMode=stretch\nScaleFilter=linear\n",
         {d.x, d.y, 0, 0, ScaleMode::Stretch, ScaleFilter::Linear},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        TempFolder tmp;
        // The first load makes the data folder; the file is then written into it and loaded again.
        ASSERT_TRUE(LoadFrom(tmp));
        WriteFile(IniPath(tmp), std::string("[velmor]\n") + c.lines);
        ASSERT_TRUE(LoadFrom(tmp));
        EXPECT_EQ(GetSettings().window, c.expected);
        EXPECT_EQ(GetSettings().muteInBackground, c.mute ? 1 : 0);
        SettingsRecord read = GetSettings();
        // What was read is saved and loaded once more and must equal the record, so the corrected
        // values survive a round trip.
        ASSERT_TRUE(SaveSettings(false));
        ASSERT_TRUE(LoadFrom(tmp));
        EXPECT_EQ(GetSettings(), read);
    }
}

TEST(Settings, UnreadableFileIsNotReplaced) {
    TempFolder tmp;
    fs::create_directories(IniPath(tmp)); // a folder where the file should be
    // Loading still succeeds, with defaults, when the ini path is a folder.
    ASSERT_TRUE(LoadFrom(tmp));
    EXPECT_EQ(GetSettings(), SettingsRecord());
    // Saving fails and the folder is left where it is rather than removed to make room.
    EXPECT_FALSE(SaveSettings(false));
    EXPECT_TRUE(fs::is_directory(IniPath(tmp)));
}

// What the write-back does to the file it finds: a read-only file is kept as it is, a
// link is written at its target, a temporary file left by a write that was cut short (or
// a link planted under its name) is replaced rather than followed or piled up.
TEST(Settings, TheWriteBackRespectsTheFileItFinds) {
    TempFolder tmp;
    ASSERT_TRUE(LoadFrom(tmp));
    const std::string ini = IniPath(tmp);
    const std::string folder = GetDataFolder();

    WriteFile(ini, "[velmor]\nSkipFrame=4\n");
    // A read-only ini makes the save fail with a line on standard error mentioning read-only;
    // contents and mode 0444 are unchanged, and the mode is set back to 0644 so the later steps
    // can write.
    chmod(ini.c_str(), 0444);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveSettings(false));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("read-only"), std::string::npos);
    EXPECT_EQ(ReadFile(ini), "[velmor]\nSkipFrame=4\n");
    EXPECT_EQ(fs::status(ini).permissions() & fs::perms::all, fs::perms(0444));
    chmod(ini.c_str(), 0644);

    const std::string real = tmp.Path() + "/real.ini";
    WriteFile(real, "[other]\nKeep=1\n");
    fs::remove(ini);
    // The ini is a link to real.ini and real.ini.tmp a link to elsewhere: the save writes beside
    // the target, replaces the link at the temporary name instead of writing through it, and keeps
    // the ini a link.
    fs::create_symlink(real, ini);
    const std::string elsewhere = tmp.Path() + "/elsewhere";
    WriteFile(elsewhere, "untouched");
    fs::create_symlink(elsewhere, real + ".tmp");
    ASSERT_TRUE(SaveSettings(false));
    EXPECT_TRUE(fs::is_symlink(ini));
    EXPECT_NE(ReadFile(real).find("Keep=1"), std::string::npos);
    // The record was loaded before SkipFrame=4 was written, so the save writes the record's 1,
    // keeping the other section the target held.
    EXPECT_NE(ReadFile(real).find("SkipFrame=1"), std::string::npos);
    EXPECT_EQ(ReadFile(elsewhere), "untouched");
    EXPECT_FALSE(fs::exists(fs::symlink_status(real + ".tmp")));

    fs::remove(ini);
    // A leftover temporary file beside a missing ini is overwritten and renamed into place,
    // leaving only the default text.
    WriteFile(ini + ".tmp", "half a file");
    ASSERT_TRUE(SaveSettings(false));
    EXPECT_FALSE(fs::exists(ini + ".tmp"));
    EXPECT_EQ(ReadFile(ini), kDefaultFile);
}

TEST(Settings, AShiftJisFileIsReadInItsEncodingAndWrittenBackInUtf8) {
    TempFolder tmp;
    ASSERT_TRUE(LoadFrom(tmp));
    // "ＭＳ ゴシック" in Shift-JIS, as a Windows editor saves it.
    WriteFile(IniPath(tmp), "[velmor]\r\nFontName=\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62"
                            "\x83\x4E\r\n");
    // The reader takes the file in its own encoding rather than as UTF-8.
    ASSERT_TRUE(LoadFrom(tmp));
    EXPECT_EQ(GetSettings().fontName, u"ＭＳ ゴシック");
    ASSERT_TRUE(SaveSettings(false));
    std::string written = ReadFile(IniPath(tmp));
    // The save converts the file to UTF-8, and the name is written as text.
    EXPECT_TRUE(IsValidUtf8(written));
    EXPECT_NE(written.find("FontName=ＭＳ ゴシック\r\n"), std::string::npos) << written;
}

TEST(Settings, DataFolderLocation) {
    struct Case {
        SettingsEnvironment env;
        const char* folder;
    };
    // A data home is used only when absolute; otherwise the home's .local/share, without doubling
    // a trailing slash; with no home the base folder without its trailing slash; with an empty
    // base and a relative home, the current folder.
    const Case cases[] = {
        {{"/opt/game/", "/x/data/", "/home/u"}, "/x/data/tessaly/velmor_trial"},
        {{"/opt/game/", "", "/home/u"}, "/home/u/.local/share/tessaly/velmor_trial"},
        {{"/opt/game/", "relative", "/home/u/"}, "/home/u/.local/share/tessaly/velmor_trial"},
        {{"/opt/game/", "", ""}, "/opt/game"},
        {{"", "", "relative"}, "."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataFolderFor(c.env), c.folder) << c.folder;
    }
}

TEST(Settings, DataFolderThatCannotBeMade) {
    TempFolder tmp;
    WriteFile(tmp.Path() + "/file", "not a folder");
    const std::string under = tmp.Path() + "/file";
    // The error text is checked only when no platform is installed, since standard error is
    // captured only then.
    if (!HasPlatform()) {
        testing::internal::CaptureStderr();
    }
    // The data home is a file, so the data folder beneath it cannot be made and LoadSettings
    // fails.
    EXPECT_FALSE(LoadSettings(SettingsEnvironment{"/", under, ""}));
    if (!HasPlatform()) {
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("エラー: Error: 無効なディレクトリ名です。(" + under +
                           "/tessaly/velmor_trial/)"),
                  std::string::npos)
            << err;
    }
    // Made level by level where it can be.
    EXPECT_TRUE(CreateDataFolder(tmp.Path() + "/a//b/c"));
    EXPECT_TRUE(fs::is_directory(tmp.Path() + "/a/b/c"));
}
