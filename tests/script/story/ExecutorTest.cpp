// The command executor running small scripts in the game's own group: what a page of
// text does (names, history, the click wait, the read mark), what the picture and scene
// commands leave in the scene state, the pairing of voices with messages, the endings,
// and errors reported on the line of the command that ran.
#include "../ScriptTestSupport.h"
#include "misc/Error.h"
#include "script/story/GameScreen.h"
#include "script/story/MessageWindow.h"
#include "script/story/ScriptStateNode_App.h"
#include "textscript/VariableStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmor {
namespace {

std::string Events(const test::TraceEvents& trace) {
    std::string all;
    for (const std::string& e : trace.events) {
        all += e + "\n";
    }
    return all;
}

class ExecutorTest : public ::testing::Test {
protected:
    ExecutorTest() {
        game.session.records.SetName(0, u"湊");
        game.session.records.SetName(1, u"水瀬");
        GetSettings().messageWait = 0; // no per-character wait: the frames are the waits'
        // Every page wait is answered by a click: the left button goes down every 20th frame.
        game.ClickOn([](int f) { return f % 20 == 0; });
    }

    // Compiles `script` and runs it as the outermost run; returns the run's result.
    ScriptAbort Play(std::string_view script) {
        m_group = test::CompileGame(game.session, script);
        TextScript::RunState().currentGroup = m_group.get();
        const ScriptAbort result = m_group->Run(-1);
        TextScript::RunState().currentGroup = nullptr;
        return result;
    }

    test::GameFixture game;
    std::unique_ptr<ScriptStateGroup_App> m_group;
};

TEST_F(ExecutorTest, APageTypesItsTextWithTheNamesWaitsForAClickAndIsMarkedRead) {
    EXPECT_EQ(Play("僕、#2#1は空を見た。#3\n\n【燈子】\n「ほら」\n\n"), ScriptAbort::None);
    const std::string events = Events(game.trace);
    EXPECT_NE(events.find("window open\n"
                          "text \"僕、水瀬湊は空を見た。#3\"\n"
                          "wait\n"
                          "page "),
              std::string::npos)
        << events;
    EXPECT_EQ(game.trace.Count("wait"), 2) << events;
    const auto& history = game.session.records.history.Entries();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].text, u"僕、水瀬湊は空を見た。#3");
    EXPECT_EQ(history[1].text, u"【燈子】\n「ほら」");
    // Both pages that ended are read; the page after the last break is not.
    const int32_t last = TextScript::RunState().currentPage;
    EXPECT_TRUE(game.session.records.readPages.IsRead(last - 1));
    EXPECT_FALSE(game.session.records.readPages.IsRead(last));
    EXPECT_FALSE(game.session.play.textShown);
    // The run's screen went with it.
    EXPECT_EQ(game.session.screen, nullptr);
    EXPECT_TRUE(game.root.Children().empty());
}

TEST_F(ExecutorTest, TheSkipButtonShowsFromThePagesStartAsItsWaitWillShowIt) {
    // Skipping stops at unread pages: the first page's wait, whose next page was read,
    // offers skipping, the second's does not; each page shows the button so from its start.
    game.session.records.readPages.Mark(1);
    std::vector<std::string> seen;
    game.frames.script = [&](int f, test::FakePlatform& p) {
        p.SetKey(key::kMouseLeft, f % 20 == 0);
        const std::string& last = game.trace.events.empty() ? "" : game.trace.events.back();
        if (game.session.screen && (last.rfind("text", 0) == 0 || last == "wait") &&
            (seen.empty() || seen.back().rfind(last.substr(0, 4), 0) != 0)) {
            const bool shown =
                game.session.screen->Window().GetButton(MessageWindow::kSkip)->IsVisible();
            seen.push_back(last.substr(0, 4) + (shown ? " shown" : " hidden"));
        }
    };
    EXPECT_EQ(Play("あ\n\nい\n\n"), ScriptAbort::None);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"text shown", "wait shown", "text hidden", "wait hidden"}));
}

TEST_F(ExecutorTest, APageWithoutTextDoesNotWait) {
    EXPECT_EQ(Play(".GRP BLACK\n\n.CLM 読むものはない\n\n"), ScriptAbort::None);
    EXPECT_FALSE(game.trace.Has("wait"));
    EXPECT_FALSE(game.trace.Has("window open"));
}

TEST_F(ExecutorTest, ThePictureCommandsKeepTheSceneStateAndTheAlbum) {
    const struct {
        const char* script;
        uint8_t background;
        const char16_t* backgroundName;
        uint8_t characters;
        const char16_t* charactersName;
    } cases[] = {
        // The compiler upper-cases a command's words.
        {".GRP b010000 NIGHT\n", SceneState::kPicture, u"B010000", 0, u""},
        {".GRP black\n", SceneState::kBlack, u"", 0, u""},
        {".GRP White\n", SceneState::kWhite, u"", 0, u""},
        {".CHR T010203\n.CHL S000101\n", SceneState::kCharacters, u"T010203", 1, u"S000101"},
        {".CHR T010203\n.CHL S000101\n.CHR R000101\n", SceneState::kCharacters, u"R000101", 0, u""},
        {".CHL S000101\n.GRP B020000\n", SceneState::kPicture, u"B020000", 0, u""},
        // A name longer than a save slot's field is cut to its 30 bytes.
        {".GRP B0123456789012345678901234567890123\n", SceneState::kPicture,
         u"B01234567890123456789012345678", 0, u""},
    };
    for (const auto& c : cases) {
        game.session.scene = SceneState{};
        Play(c.script);
        const SceneState& scene = game.session.scene;
        EXPECT_EQ(scene.background.kind, c.background) << c.script;
        EXPECT_EQ(scene.background.Name(), c.backgroundName) << c.script;
        EXPECT_EQ(scene.characters.kind, c.characters) << c.script;
        EXPECT_EQ(scene.characters.Name(), c.charactersName) << c.script;
    }
    // The album holds each picture group once.
    EXPECT_EQ(game.session.records.album.Names(), (std::vector<std::u16string>{u"B01", u"B02"}));
}

TEST_F(ExecutorTest, PicturesAreCommittedByTheNextMessageAndTraced) {
    Play(".GRP B010000\n.CHR T010101\nあ\n\n.CHL S000101\nい\n\n");
    const std::string events = Events(game.trace);
    EXPECT_NE(events.find("grp B010000\nchr T010101\ncommit 129\nwindow open\ntext \"あ\""),
              std::string::npos)
        << events;
    EXPECT_NE(events.find("chl S000101\ncommit 17\ntext \"い\""), std::string::npos) << events;
}

TEST_F(ExecutorTest, SceneFlagsAreKeptUpperCasedOnce) {
    Play(".SFS sc_roof\n.SFS SC_ROOF\n.SFS SC_DAWN\n");
    EXPECT_EQ(game.session.records.scenes.Names(),
              (std::vector<std::u16string>{u"SC_ROOF", u"SC_DAWN"}));
    EXPECT_TRUE(game.trace.Has("scene SC_ROOF"));
}

TEST_F(ExecutorTest, AFlashOfAVariableThatDoesNotExistStillLeavesTheScreenWhite) {
    Play(".FLS NOSUCH\n.PST N = 2\n.FLS N\n");
    EXPECT_TRUE(game.trace.Has("flash 0"));
    EXPECT_TRUE(game.trace.Has("flash 2"));
}

TEST_F(ExecutorTest, AVoiceBesideAMessageGoesIntoItsHistoryEntry) {
    Play("@T0001\nあ\n\nい\n.VOI s0002\n\n.VOI T0003\n\nう\n\n.VOI 00\nえ\n\n");
    const auto& history = game.session.records.history.Entries();
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[0].voice, u"T0001");
    EXPECT_EQ(history[1].voice, u"S0002"); // the next node's, upper-cased
    EXPECT_EQ(history[2].voice, u"");      // a page break lies between
    EXPECT_EQ(history[3].voice, u"");      // "00" stops the voice and names none
    // The message gave its kind back after playing its voices.
    for (auto* node = m_group->First(); node; node = node->Next()) {
        EXPECT_NE(node->Kind(), kind::kPairing);
    }
}

TEST_F(ExecutorTest, TheWindowClosesWithTOFAndTheNextMessageOpensIt) {
    Play("あ\n\n.TOF\n\nい\n\n");
    EXPECT_EQ(game.trace.Count("window open"), 2) << Events(game.trace);
    EXPECT_EQ(game.trace.Count("window close"), 1);
    // The page after TOF has no text of its own to wait for.
    EXPECT_EQ(game.trace.Count("wait"), 2);
}

TEST_F(ExecutorTest, TheEndingsFadeOutAndReturnToTheTitle) {
    for (const char* end : {"END", "END1", "END2"}) {
        game.trace.events.clear();
        const int before = game.frames.frame;
        EXPECT_EQ(Play(std::string("あ\n\n.") + end + " x\n.GRP B010000\n"), ScriptAbort::Title)
            << end;
        EXPECT_TRUE(game.trace.Has(std::string("end ") + end)) << Events(game.trace);
        EXPECT_FALSE(game.trace.Has("grp B010000")); // nothing after the ending runs
        // The fade (52 frames and one) and the hold of 3 seconds.
        EXPECT_GE(game.frames.frame - before, 53 + 3000 / 16);
        EXPECT_TRUE(game.root.Children().empty());
    }
}

TEST_F(ExecutorTest, SEDEndsOnlyAReplayedScene) {
    EXPECT_EQ(Play("あ\n.SED\nい\n\n"), ScriptAbort::None);
    EXPECT_TRUE(game.trace.Has("text \"い\""));
    game.session.play.sceneReplay = true;
    game.trace.events.clear();
    EXPECT_EQ(Play("あ\n.SED\nい\n\n"), ScriptAbort::None);
    EXPECT_TRUE(game.trace.Has("wait"));
    EXPECT_FALSE(game.trace.Has("text \"い\""));
}

// The debug window asks for a jump while the first page waits; the page break takes it.
class DebugJumpTest : public ExecutorTest {
protected:
    ScriptAbort PlayJumpingTo(std::u16string label, std::string_view script) {
        m_group = test::CompileGame(game.session, script);
        TextScript::RunState().currentGroup = m_group.get();
        GameSession& session = game.session;
        game.frames.script = [&session, label](int f, test::FakePlatform& p) {
            if (f == 5) {
                session.RequestJump(label);
            }
            p.SetKey(key::kMouseLeft, f % 20 == 0);
        };
        struct Leave {
            ~Leave() { TextScript::RunState().currentGroup = nullptr; }
        } leave;
        return m_group->Run(-1);
    }
};

TEST_F(DebugJumpTest, TheNextPageBreakGoesToTheLabel) {
    EXPECT_EQ(PlayJumpingTo(u"THERE", "あ\n\nい\n\n.LAB THERE\nう\n\n"), ScriptAbort::None);
    EXPECT_TRUE(game.trace.Has("text \"あ\""));
    EXPECT_FALSE(game.trace.Has("text \"い\""));
    EXPECT_TRUE(game.trace.Has("text \"う\""));
}

TEST_F(DebugJumpTest, AMissingLabelIsAnErrorOnTheLineOfThePageBreak) {
    try {
        PlayJumpingTo(u"NOWHERE", "あ\n\nい\n\n");
        ADD_FAILURE() << "the jump to a missing label was taken";
    } catch (const ExceptionHandleT& e) {
        // The first page break, where the player's click ended the wait, took the jump.
        const TextScript::ScriptStateNode* pageBreak = m_group->First();
        while (pageBreak && pageBreak->Kind() != TextScript::kind::kPageBreak) {
            pageBreak = pageBreak->Next();
        }
        ASSERT_NE(pageBreak, nullptr);
        EXPECT_EQ(e.Line(), pageBreak->Line());
        EXPECT_NE(e.Message().find(u"NOWHERE"), std::u16string::npos);
    }
    EXPECT_TRUE(game.root.Children().empty());
}

} // namespace
} // namespace velmor
