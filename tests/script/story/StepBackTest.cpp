// A step back in the game's run: the run plays on from the start of the page before the one
// that waited, with that page's scene, its variables and the history as it was then.
#include "../ScriptTestSupport.h"
#include "misc/Error.h"
#include "textscript/VariableStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmor {
namespace {

class StepBackTest : public ::testing::Test {
protected:
    StepBackTest() { GetSettings().messageWait = 0; }

    // Runs `script` with a click every 20th frame; a step back is asked for while the
    // page waits whose wait is the `at`-th of the run, for each entry of `at`.
    ScriptAbort Play(std::string_view script, std::vector<int> at) {
        m_group = test::CompileGame(game.session, script);
        TextScript::RunState().currentGroup = m_group.get();
        test::TraceEvents& trace = game.trace;
        std::vector<uint8_t>& backgrounds = m_backgrounds;
        std::vector<SceneState>& scenes = m_scenes;
        const SceneState& scene = game.session.scene;
        int asked = 0;
        game.frames.script = [&trace, &backgrounds, &scenes, &scene, at,
                              asked](int f, test::FakePlatform& p) mutable {
            p.SetKey(key::kMouseLeft, f % 20 == 0);
            if (trace.events.back() == "wait" && trace.Count("wait") > int(backgrounds.size())) {
                backgrounds.push_back(scene.background.kind);
                scenes.push_back(scene);
            }
            if (asked < int(at.size()) && trace.Count("wait") == at[size_t(asked)] &&
                trace.events.back() == "wait") {
                ++asked;
                throw ScriptException(ScriptAbort::StepBack);
            }
        };
        const ScriptAbort result = m_group->Run(-1);
        TextScript::RunState().currentGroup = nullptr;
        return result;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const std::string& e : game.trace.events) {
            if (e.rfind("text ", 0) == 0 || e.rfind("back ", 0) == 0) {
                texts.push_back(e);
            }
        }
        return texts;
    }

    test::GameFixture game;
    std::unique_ptr<ScriptStateGroup_App> m_group;
    std::vector<uint8_t> m_backgrounds; // the scene's background at each wait
    std::vector<SceneState> m_scenes;   // the whole scene at each wait
};

constexpr std::string_view kFourPages = "あ\n\n"
                                        ".GRP WHITE\n.PST X + 1\nい\n\n"
                                        ".PST X + 10\nう\n\n"
                                        ".GRP BLACK\nえ\n\n";

TEST_F(StepBackTest, ThePageBeforeIsPlayedAgainWithItsSceneVariablesAndHistory) {
    // At the fourth page's wait back to the third, which plays on to the end.
    EXPECT_EQ(Play(kFourPages, {4}), ScriptAbort::None);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{"text \"あ\"", "text \"い\"", "text \"う\"", "text \"え\"",
                                        "back 2", "text \"う\"", "text \"え\""}));
    // The third page began with X 1 and added 10 once more; the history holds each page once.
    EXPECT_EQ(TextScript::EvaluateOperand(u"X", 0), 11);
    std::vector<std::u16string> history;
    for (const MessageHistory::Entry& e : game.session.records.history.Entries()) {
        history.push_back(e.text);
    }
    EXPECT_EQ(history, (std::vector<std::u16string>{u"あ", u"い", u"う", u"え"}));
    // The third page played again over the white its page began with.
    constexpr uint8_t kWhite = SceneState::kWhite, kBlack = SceneState::kBlack;
    EXPECT_EQ(m_backgrounds,
              (std::vector<uint8_t>{kBlack, kWhite, kWhite, kBlack, kWhite, kBlack}));
    EXPECT_EQ(game.session.pages.Count(), 0u); // the run ended: its pages are gone
}

TEST_F(StepBackTest, StepsGoFurtherBackOnePageEachWithThePageThatBeganThere) {
    // At the fourth page's wait back to the third; at its wait back to the second, whose
    // scene is white and X 0 again; at its wait back to the first.
    EXPECT_EQ(Play(kFourPages, {4, 5, 6}), ScriptAbort::None);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"text \"あ\"", "text \"い\"", "text \"う\"",
                                                 "text \"え\"", "back 2", "text \"う\"", "back 1",
                                                 "text \"い\"", "back 0", "text \"あ\"",
                                                 "text \"い\"", "text \"う\"", "text \"え\""}));
    EXPECT_EQ(TextScript::EvaluateOperand(u"X", 0), 11);
    // Each run's screen went with it, and the last one's too.
    EXPECT_EQ(game.session.screen, nullptr);
    EXPECT_TRUE(game.root.Children().empty());
}

// Each page returned to has the scene it had when it was first read: the background of each
// kind, the character layer, the music and a looping effect, on and off.
TEST_F(StepBackTest, EachPageReturnedToHasItsSceneAsALoadWouldRestoreIt) {
    constexpr std::string_view kPages = ".GRP WHITE\nあ\n\n"
                                        ".GRP B010000\n.WAV M01\nい\n\n"
                                        ".CHR T010203\n.CHL S000101\n.S1B SE_CROWD\nう\n\n"
                                        ".WAV 00\n.GRP BLACK\nえ\n\n"
                                        ".GRP WHITE\nお\n\n";
    // From the fifth page's wait back page by page to the first, then on to the end.
    EXPECT_EQ(Play(kPages, {5, 6, 7, 8}), ScriptAbort::None);
    ASSERT_EQ(m_scenes.size(), 13u);
    for (size_t page = 0; page < 4; ++page) {
        SCOPED_TRACE(page + 1);
        EXPECT_EQ(m_scenes[8 - page], m_scenes[page]) << "the page returned to";
        EXPECT_EQ(m_scenes[9 + page], m_scenes[page + 1]) << "the pages read on after it";
        EXPECT_NE(m_scenes[page], m_scenes[page + 1]) << "each page's scene differs";
    }
    const SceneState& third = m_scenes[2];
    EXPECT_EQ(third.background.kind, SceneState::kCharacters);
    EXPECT_EQ(third.characters.Name(), u"S000101");
    EXPECT_EQ(third.music.Name(), u"M01");
    EXPECT_EQ(third.effect1.kind, SceneState::kEffectLoop);
    EXPECT_EQ(m_scenes[3].music.kind, 0) << "the music stopped on the fourth page";
}

} // namespace
} // namespace velmor
