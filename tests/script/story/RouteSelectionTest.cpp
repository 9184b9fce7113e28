// The route selection: the layouts the route flags give, the banner's caption, the way a
// chosen button goes through the judge table, the banner's holds that input shortens and
// its fades that it does not, and that nothing it showed outlives it.
#include "script/story/RouteSelection.h"
#include "../ScriptTestSupport.h"
#include "archive/IArchive.h"
#include "dxdraw/DxSurface32.h"
#include "misc/Error.h"
#include "script/story/GameScreen.h"
#include "script/story/ScriptStateNode_App.h"
#include "textscript/VariableStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmor {
namespace {

namespace fs = std::filesystem;
using Button = RouteSelection::Button;

// Joins the buttons into "name=left-right:result" entries separated by spaces, so a whole layout
// compares as one string; an empty layout gives an empty string.
std::string Names(const std::vector<Button>& layout) {
    std::string names;
    for (const Button& b : layout) {
        names += (names.empty() ? "" : " ") + Utf16ToUtf8(b.name) + "=" + std::to_string(b.left) +
                 "-" + std::to_string(b.right) + ":" + std::to_string(b.result);
    }
    return names;
}

// Any nonzero flag counts as taken, 7 and -3 included, and a taken route of a pair joins both into
// one button: AB with result 5, CD with result 6. A single button is 170 wide, a joined one 356
// (392 - 36), and buttons sit 16 apart (222 - 206).
TEST(RouteLayoutTest, TakenRoutesJoinTheirPairIntoOneWideButton) {
    const struct {
        int32_t a, b, c, d;
        const char* buttons;
    } cases[] = {
        {0, 0, 0, 0, "A=36-206:1 B=222-392:2 C=408-578:3 D=594-764:4"},
        {0, 0, 1, 0, "A=36-206:1 B=222-392:2 CD=408-764:6"},
        {0, 0, 0, -3, "A=36-206:1 B=222-392:2 CD=408-764:6"},
        {1, 0, 0, 0, "AB=36-392:5 C=408-578:3 D=594-764:4"},
        {0, 7, 0, 0, "AB=36-392:5 C=408-578:3 D=594-764:4"},
        {1, 1, 1, 1, "AB=36-392:5 CD=408-764:6"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Names(RouteSelection::Layout(c.a, c.b, c.c, c.d)), c.buttons);
    }
    // The joined AB button from the second row. Its rectangle spans 197 to 497, the 300 rows that
    // the fixture's pictures are tall.
    const Button wide = RouteSelection::Layout(1, 0, 0, 0)[0];
    const RECT rect = RouteSelection::Rect(wide);
    EXPECT_EQ(rect.top, 197);
    EXPECT_EQ(rect.bottom, 497);
    // The picture name ends in _0 for the plain picture and _1 for the lit one.
    EXPECT_EQ(RouteSelection::PictureName(wide, false), u"select/SEL_AB_0");
    EXPECT_EQ(RouteSelection::PictureName(wide, true), u"select/SEL_AB_1");
}

// The caption shows TURN plus one, so 9 reads 10, and a one-digit number gets a leading space.
// INT_MAX is expected as 2147483648, one past it, with no wrap to a negative number.
TEST(RouteLayoutTest, TheCaptionNamesTheComingTurnForAnyValueOfTurn) {
    EXPECT_EQ(RouteSelection::Caption(0), u"ターン 1"); // also for a TURN never set
    EXPECT_EQ(RouteSelection::Caption(9), u"ターン10");
    EXPECT_EQ(RouteSelection::Caption(-1), u"ターン 0");
    EXPECT_EQ(RouteSelection::Caption(INT_MAX), u"ターン2147483648");
}

// The pictures of the selection, small and plain, in a folder the script archive reads.
class RouteRunTest : public ::testing::Test {
protected:
    // Starts each test from an empty folder and hands the script archive over it to the session.
    // Then it writes every picture the selection loads: plain ones grey and lit ones yellow, 170
    // wide for a single button and 356 for a pair.
    void SetUp() override {
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "select");
        m_archive = CreateDirArchive(Utf8ToUtf16(m_dir.string()));
        game.session.hooks.scriptArchive = m_archive.Get();
        Picture("turnbg", 800, 600, 0x102040);
        Picture("select/selbg", 800, 600, 0x203040);
        for (const char* name : {"A", "B", "C", "D", "AB", "CD"}) {
            for (int lit = 0; lit < 2; ++lit) {
                Picture("select/SEL_" + std::string(name) + "_" + std::to_string(lit),
                        std::string(name).size() == 1 ? 170 : 356, 300, lit ? 0xFFFF00 : 0x808080);
            }
        }
    }
    // Removes the folder again, so no pictures carry over into the next test's run.
    void TearDown() override { fs::remove_all(m_dir); }
    // Saves a plain 24-bit BMP as name.bmp. Its ASSERT returns only from this helper, so the test
    // goes on after a failed save.
    void Picture(const std::string& name, int32_t w, int32_t h, uint32_t rgb) {
        ComPtr<DxDraw::DxSurface32> s = DxDraw::CreateSurface(32);
        s->Create(w, h);
        s->Fill(nullptr, rgb, 255);
        ASSERT_TRUE(s->SaveBmp24(Utf8ToUtf16((m_dir / (name + ".bmp")).string())));
    }
    // Returns the frame an event was first noted at, or -1 while it has not been seen.
    int EventFrame(std::string_view prefix) const {
        auto it = m_eventFrames.find(std::string(prefix));
        return it == m_eventFrames.end() ? -1 : it->second;
    }
    // The player points at (x, 300) once the buttons show and clicks there; `also` may
    // add to the frame's input.
    void ClickRouteAt(int32_t x, std::function<void(int f, test::FakePlatform&)> also = nullptr) {
        // Notes the events first, so the frame "route" appears on is known within that same frame.
        // The mouse stays at x 0 until then, and the click falls exactly three frames later: with
        // "route" at frame 100, the click is at frame 103.
        game.frames.script = [this, x, also](int f, test::FakePlatform& p) {
            NoteEvents(f);
            const int shown = EventFrame("route");
            p.input.mouseX = shown >= 0 ? x : 0;
            p.input.mouseY = 300;
            p.SetKey(key::kMouseLeft, shown >= 0 && f == shown + 3);
            if (also) {
                also(f, p);
            }
        };
    }
    // Keys each trace event by the text before its first space, so "routed 2" files under
    // "routed". emplace keeps only the first frame. m_noted indexes the trace, so every test that
    // clears the trace resets it and m_eventFrames as well; otherwise events up to the old count
    // would be passed over.
    void NoteEvents(int f) {
        for (; m_noted < game.trace.events.size(); ++m_noted) {
            const std::string& e = game.trace.events[m_noted];
            m_eventFrames.emplace(e.substr(0, e.find(' ')), f);
        }
    }
    // Builds a fresh group per run and compiles the jump table and script as Shift-JIS text.
    // Run(-1) returns how the script ended.
    ScriptAbort Run(std::string_view iv, std::string_view script) {
        m_group = std::make_unique<ScriptStateGroup_App>(game.session);
        TextScript::CompileScriptTexts(*m_group, test::Sjis(iv), u"test.txt", test::Sjis(script));
        return m_group->Run(-1);
    }

    test::GameFixture game;
    // A folder per test: ctest runs the tests of this fixture side by side.
    fs::path m_dir = fs::path(::testing::TempDir()) /
                     ("velmor_route_" +
                      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ComPtr<IArchive> m_archive;
    std::unique_ptr<ScriptStateGroup_App> m_group;
    std::map<std::string, int> m_eventFrames; // the frame each event was first seen at
    size_t m_noted = 0;
};

// Jump table entries 1 to 6 name the routes; judge block 5 sends the wide button to the
// route of the pair not taken yet.
const std::string kIv =
    "\nR_A\nR_B\nR_C\nR_D\nR_AB\nR_CD\n" + std::string(13, '\n') + "#5\nR_B\nA010 == 1\n";
// Each label sets WENT to its own number and jumps to FIN; R_CD simply falls through into FIN.
// WENT therefore tells which label the selection reached.
constexpr std::string_view kScript = ".SSL TURN\n"
                                     "\n.LAB R_A\n.PST WENT = 1\n.JMP FIN\n"
                                     "\n.LAB R_B\n.PST WENT = 2\n.JMP FIN\n"
                                     "\n.LAB R_C\n.PST WENT = 3\n.JMP FIN\n"
                                     "\n.LAB R_D\n.PST WENT = 4\n.JMP FIN\n"
                                     "\n.LAB R_AB\n.PST WENT = 5\n.JMP FIN\n"
                                     "\n.LAB R_CD\n.PST WENT = 6\n"
                                     "\n.LAB FIN\n";

// The x values land inside buttons: 121 in A (36 to 206), 200 in AB (36 to 392), 700 in D or CD.
// "routed" is the button's result, and WENT is the label finally reached.
TEST_F(RouteRunTest, TheChosenButtonGoesThroughTheJudgeTable) {
    const struct {
        const char* flags; // set before the selection
        int32_t x;
        const char* layout;
        int routed;
        int went;
    } cases[] = {
        {"", 121, "route A B C D", 1, 1},
        {"", 700, "route A B C D", 4, 4},
        {".PST A010 = 1\n", 200, "route AB C D", 5, 2},               // judge block 5 holds
        {".PST B010 = 1\n.PST D010 = 1\n", 200, "route AB CD", 5, 5}, // falls to entry 5
        {".PST C010 = 1\n", 700, "route A B CD", 6, 6},
    };
    // The trace, the noted frames and the variables are all cleared, so one case's flags and
    // events cannot leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        game.trace.events.clear();
        m_eventFrames.clear();
        m_noted = 0;
        TextScript::ClearVariables(TextScript::LiveVariables());
        ClickRouteAt(c.x);
        EXPECT_EQ(Run(kIv, std::string(c.flags) + std::string(kScript)), ScriptAbort::None);
        EXPECT_TRUE(game.trace.Has("turn 1"));
        EXPECT_TRUE(game.trace.Has(c.layout));
        EXPECT_TRUE(game.trace.Has("routed " + std::to_string(c.routed)));
        EXPECT_EQ(TextScript::EvaluateOperand(u"WENT", 0), c.went);
        EXPECT_TRUE(game.root.Children().empty());
    }
}

TEST_F(RouteRunTest, TheCursorKeysLightAButtonAndEnterChoosesIt) {
    // The mouse sits at y 50, above the buttons, so neither hovering nor the helper's click at x 0
    // chooses anything. Right pressed 4 and 6 frames after the buttons show, then Enter at 8,
    // picks the second button, B.
    ClickRouteAt(0, [this](int f, test::FakePlatform& p) {
        const int shown = EventFrame("route");
        const int at = shown < 0 ? -1 : f - shown;
        p.input.mouseY = 50; // above the buttons
        p.SetKey(key::kRight, at == 4 || at == 6);
        p.SetKey(key::kEnter, at == 8);
    });
    EXPECT_EQ(Run(kIv, kScript), ScriptAbort::None);
    EXPECT_TRUE(game.trace.Has("routed 2"));
}

// .GRP WHITE gives the scene a picture first. Two frames after the buttons show, the root should
// hold the scene, the background and four buttons in that order, so child 2 is A, which lies under
// x 121.
TEST_F(RouteRunTest, WhileButtonsShowOnlyTheyAndTheBackgroundAreSeenAndTheSceneComesBackBlack) {
    size_t rootChildren = 0;
    bool committedShown = true;
    bool litSeen = false;
    GameScreen* screen = nullptr;
    ClickRouteAt(121, [&](int f, test::FakePlatform&) {
        if (EventFrame("route") >= 0 && f == EventFrame("route") + 2) {
            screen = game.session.screen;
            rootChildren = game.root.Children().size();
            committedShown = screen->CommittedSprite().IsVisible();
            // The button under the mouse shows its second picture.
            auto* a = dynamic_cast<DxDraw::DxSprite*>(game.root.Children()[2]);
            litSeen = a && test::PixelAt(*a->GetSurface(), 5, 5) == 0x00FFFF00u;
        }
    });
    Run(kIv, std::string(".GRP WHITE\n") + std::string(kScript) + ".PST SEEN = 1\n\n");
    EXPECT_EQ(rootChildren, 6u); // the scene, the background and four buttons
    EXPECT_FALSE(committedShown);
    EXPECT_TRUE(litSeen);
}

// The expected span is 36 fade frames plus 125 and 31 hold frames, 192 in all, with 6 frames to
// spare.
TEST_F(RouteRunTest, InputShortensTheBannersHoldsButNotItsFades) {
    // Left alone, the banner takes its two fades of 18 frames, 2000 ms and 500 ms.
    ClickRouteAt(121);
    Run(kIv, kScript);
    const int alone = EventFrame("route") - EventFrame("turn");
    EXPECT_GE(alone, 36 + 2000 / 16 + 500 / 16);
    EXPECT_LE(alone, 36 + 2000 / 16 + 500 / 16 + 6);

    // Enter pressed on every other frame ends each hold at once; the fades run on.
    m_eventFrames.clear();
    m_noted = 0;
    game.trace.events.clear();
    // Enter on even frames ends each hold within a frame or two, leaving about the 36 fade frames.
    ClickRouteAt(121, [](int f, test::FakePlatform& p) { p.SetKey(key::kEnter, f % 2 == 0); });
    Run(kIv, kScript);
    const int pressed = EventFrame("route") - EventFrame("turn");
    EXPECT_GE(pressed, 36);
    EXPECT_LE(pressed, 36 + 6);
}

// A Title request thrown 10 frames into the banner, and again into the buttons, must end the run
// before any "routed" event and leave the root empty.
TEST_F(RouteRunTest, AMenuRequestDuringTheBannerOrTheButtonsLeavesNothingBehind) {
    for (const char* during : {"turn", "route"}) {
        SCOPED_TRACE(during);
        m_eventFrames.clear();
        m_noted = 0;
        game.trace.events.clear();
        game.frames.script = [this, during](int f, test::FakePlatform&) {
            NoteEvents(f);
            if (EventFrame(during) >= 0 && f == EventFrame(during) + 10) {
                throw ScriptException(ScriptAbort::Title);
            }
        };
        EXPECT_EQ(Run(kIv, kScript), ScriptAbort::Title);
        EXPECT_EQ(EventFrame("routed"), -1);
        EXPECT_TRUE(game.root.Children().empty());
    }
}

// With an empty jump table the chosen result names no label. The error must carry the line of the
// route-select node, which is found by walking the group's node list.
TEST_F(RouteRunTest, AResultThatTheTablesDoNotNameIsAnErrorOnTheLineOfTheSelection) {
    ClickRouteAt(121);
    try {
        Run("", "\n.SSL TURN\n\n.LAB R_A\n");
        ADD_FAILURE() << "no error";
    } catch (const ExceptionHandleT& e) {
        const TextScript::ScriptStateNode* node = m_group->First();
        while (node && node->Kind() != kind::kRouteSelect) {
            node = node->Next();
        }
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(e.Line(), node->Line());
        EXPECT_EQ(e.Message(), u"ラベルが見つかりません。[]");
    }
    EXPECT_TRUE(game.root.Children().empty());
}

// x 493 lies over C, so its lit picture is loaded too. Each missing file must raise an error
// naming it, not a quit. The file is then rewritten so the next case misses only its own picture.
TEST_F(RouteRunTest, AMissingPictureIsTheEnginesErrorThatNamesItNeverAQuietEnd) {
    for (const char* missing : {"turnbg", "select/selbg", "select/SEL_C_1"}) {
        SCOPED_TRACE(missing);
        fs::remove(m_dir / (std::string(missing) + ".bmp"));
        ClickRouteAt(493);
        try {
            Run(kIv, kScript);
            ADD_FAILURE() << "the run ended as if nothing were wrong";
        } catch (const ExceptionHandleT& e) {
            EXPECT_FALSE(e.IsQuit());
            EXPECT_NE(e.Message().find(Utf8ToUtf16(missing)), std::u16string::npos)
                << Utf16ToUtf8(e.Message());
        }
        EXPECT_TRUE(game.root.Children().empty());
        Picture(missing, 170, 300, 0x405060); // back for the next case
    }
}

} // namespace
} // namespace velmor
