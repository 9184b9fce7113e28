// The reading aids: what is spoken of a message and what the text log keeps of it, whether a
// voiced line is spoken, and the outlets over the headless platform, which traces what it
// would speak and copy.

#include "script/core/TextOutlets.h"
#include "../ScriptTestSupport.h"
#include "misc/Settings.h"
#include "platform/headless/HeadlessPlatform.h"
#include "script/core/Utterance.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace {

using namespace velmor;
using velmor::test::ScratchFolder;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Utterance, SpeakerFirstThenTheTextWithoutLineBreaks) {
    struct Case {
        std::u16string message, spoken, logged;
    };
    const Case cases[] = {
        {u"文化祭の最終日。\n夕日が傾いていく。", u"文化祭の最終日。夕日が傾いていく。",
         u"文化祭の最終日。夕日が傾いていく。"},
        {u"【燈子】\n「水瀬ー！\n　ステージ！」", u"燈子、「水瀬ー！　ステージ！」",
         u"【燈子】「水瀬ー！　ステージ！」"},
        {u"【紗良】\r\n「あ……」", u"紗良、「あ……」", u"【紗良】「あ……」"},
        // A bracket that never closes is no speaker; an empty name or an empty line says
        // only what there is.
        {u"【ノート\n続き", u"【ノート続き", u"【ノート続き"},
        {u"【】\n「……」", u"「……」", u"【】「……」"},
        {u"【燈子】", u"燈子", u"【燈子】"},
        {u"", u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MessageUtterance(c.message), c.spoken);
        EXPECT_EQ(LogLine(c.message), c.logged);
    }
}

TEST(Utterance, AVoicedLineIsSpokenOnlyWhenThePlayerAsks) {
    struct Case {
        uint8_t on, overVoices;
        bool voiced, spoken;
    };
    const Case cases[] = {{0, 0, false, false}, {0, 1, true, false}, {1, 0, false, true},
                          {1, 0, true, false},  {1, 1, true, true},  {1, 1, false, true}};
    for (const Case& c : cases) {
        ReadingAids aids;
        aids.selfVoicing = c.on;
        aids.selfVoicingOverVoices = c.overVoices;
        EXPECT_EQ(SpeaksMessage(aids, c.voiced), c.spoken)
            << int(c.on) << int(c.overVoices) << c.voiced;
    }
}

class TextOutletsTest : public ::testing::Test {
protected:
    void SetUp() override { GetSettings() = SettingsRecord{}; }
    void TearDown() override {
        if (m_platform) {
            m_platform->RemoveTraceSink(m_lines);
        }
        SetPlatform(nullptr);
        GetSettings() = SettingsRecord{};
    }
    void Start(HeadlessOptions options = {}) {
        m_platform = std::make_unique<HeadlessPlatform>(options, ReplayScript{});
        m_platform->AddTraceSink(m_lines);
        SetPlatform(m_platform.get());
    }

    std::unique_ptr<HeadlessPlatform> m_platform;
    velmor::test::TraceEvents m_lines;
};

TEST_F(TextOutletsTest, TheLogHoldsOneLinePerMessageReadableAtOnceAndAppendsToAnOldFile) {
    Start();
    ScratchFolder folder;
    const auto path = folder / "log.txt";
    std::ofstream(path, std::ios::binary) << "前の回\n";
    TextOutlets outlets;
    ASSERT_TRUE(outlets.OpenLog(path.string()));
    outlets.Message(u"【燈子】\n「水瀬ー！\n　ステージ！」", false);
    // Read while the log is still open: each line is there as soon as its message shows.
    EXPECT_EQ(ReadAll(path), "前の回\n【燈子】「水瀬ー！　ステージ！」\n");
    outlets.Message(u"チャイムが鳴り、\n僕は空を見上げた。", true);
    EXPECT_EQ(ReadAll(path), "前の回\n【燈子】「水瀬ー！　ステージ！」\n"
                             "チャイムが鳴り、僕は空を見上げた。\n");
    // Nothing is spoken nor copied with the settings' defaults.
    EXPECT_EQ(m_lines.Take(), "");

    EXPECT_FALSE(outlets.OpenLog(folder.Path().string())); // a folder is no log
    EXPECT_FALSE(outlets.HasLog());
    outlets.Message(u"その後", false); // goes nowhere, and harms nothing
}

TEST_F(TextOutletsTest, SpeaksTheUnvoicedMessagesAndCopiesToTheClipboardAsTheSettingsSay) {
    Start();
    TextOutlets outlets;
    ReadingAids& aids = GetSettings().reading;
    outlets.Say(u"はじめから"); // self-voicing off: nothing
    aids.selfVoicing = 1;
    outlets.ApplySelfVoicing();
    outlets.Say(u"はじめから");
    outlets.Message(u"【燈子】\n「水瀬ー！」", false);
    outlets.Message(u"【燈子】\n「紗良を見なかった？」", true); // voiced: the voice speaks it
    aids.selfVoicingOverVoices = 1;
    aids.textClipboard = 1;
    outlets.Message(u"【燈子】\n「紗良を見なかった？」", true);
    EXPECT_EQ(m_lines.Take(), "speak \"はじめから\"\n"
                              "speak \"燈子、「水瀬ー！」\"\n"
                              "clipboard \"【燈子】「紗良を見なかった？」\"\n"
                              "speak \"燈子、「紗良を見なかった？」\"\n");
    aids.selfVoicing = 0;
    outlets.ApplySelfVoicing();
    outlets.Message(u"静かな夜", false);
    EXPECT_EQ(m_lines.Take(), "clipboard \"静かな夜\"\n");
}

TEST_F(TextOutletsTest, WithoutASpeechServiceTellsOnceAndGoesOnSilent) {
    ScratchFolder folder;
    ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + (folder / "none.sock").string()).c_str(), 1);
    HeadlessOptions options;
    options.speechService = true;
    Start(options);
    GetSettings().reading.selfVoicing = 1;
    TextOutlets outlets;
    outlets.ApplySelfVoicing();
    outlets.Message(u"一行目", false);
    outlets.Say(u"はじめから");
    ::unsetenv("SPEECHD_ADDRESS");
    const std::string lines = m_lines.Take();
    EXPECT_NE(lines.find("debug self-voicing: no speech service: "), std::string::npos) << lines;
    EXPECT_NE(lines.find("msgbox \"" +
                         std::string("読み上げサービス（speech-dispatcher）"
                                     "に接続できません。読み上げなしで続けます。") +
                         "\" -> ok"),
              std::string::npos)
        << lines;
    EXPECT_EQ(lines.find("speak"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("msgbox"), lines.rfind("msgbox")) << lines;

    // Turned on again by the player, the service is looked for again and its lack told again.
    outlets.SelfVoicingTurnedOn();
    EXPECT_NE(m_lines.Take().find("msgbox"), std::string::npos);
}

} // namespace
