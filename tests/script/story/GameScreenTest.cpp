// The screen model: the frames a commit, the fades, the flash and the ending's fade take,
// what each leaves on the committed screen, that an abort in the middle leaves no
// temporary sprite behind, and the pictures GRP, CHR and CHL compose.
#include "script/story/GameScreen.h"
#include "../ScriptTestSupport.h"
#include "archive/IArchive.h"
#include "dxdraw/DxSurface32.h"
#include "misc/Error.h"
#include "script/core/SystemConfig.h"
#include "script/story/MessageWindow.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace velmor {
namespace {

namespace fs = std::filesystem;

constexpr uint32_t kOpaqueBlack = 0x00000000; // as PixelAt reads it: 0xTTRRGGBB
constexpr uint32_t kOpaqueWhite = 0x00FFFFFF;

class GameScreenTest : public ::testing::Test {
protected:
    // The frames `step` took.
    int FramesOf(const std::function<void()>& step) {
        const int before = game.frames.frame;
        step();
        return game.frames.frame - before;
    }
    // Raises the abort of a menu request at frame `frame` from now.
    void AbortAfter(int frames) {
        const int at = game.frames.frame + frames;
        game.frames.script = [at](int f, test::FakePlatform&) {
            if (f == at) {
                throw ScriptException(ScriptAbort::Title);
            }
        };
    }

    test::GameFixture game;
    std::unique_ptr<GameScreen> screen = std::make_unique<GameScreen>(game.session);
};

TEST_F(GameScreenTest, StartsBlackWithTheSlowBitAndGoesWhole) {
    EXPECT_EQ(game.session.screen, screen.get());
    EXPECT_EQ(screen->Transition(), GameScreen::kSlow);
    EXPECT_EQ(test::PixelAt(screen->Committed(), 400, 300), kOpaqueBlack);
    EXPECT_EQ(test::PixelAt(screen->Work(), 0, 0), kOpaqueBlack);
    EXPECT_FALSE(screen->Window().IsVisible());
    EXPECT_EQ(&screen->Window(), screen->Layer(GameScreen::kWindowLayer).GetFirstChild());
    screen.reset();
    EXPECT_EQ(game.session.screen, nullptr);
    EXPECT_TRUE(game.root.Children().empty());
}

TEST_F(GameScreenTest, ACommitCrossFadesSlowlyFastOrNotAtAll) {
    const struct {
        uint32_t transition;
        uint8_t displaySpeed;
        int skip;
        int fadeFrames; // FlushScreenChange's answer; one frame more is stepped
    } cases[] = {
        {GameScreen::kSlow | GameScreen::kPending, 0, 0, 129},
        {GameScreen::kPending, 0, 0, 17},
        {GameScreen::kSlow | GameScreen::kPending, 1, 0, 0},
        {GameScreen::kSlow | GameScreen::kPending, 0, 1, 0},
        {GameScreen::kPending, 0, 2, 0},
    };
    for (const auto& c : cases) {
        screen = nullptr;
        screen = std::make_unique<GameScreen>(game.session);
        // A plain commit clears the transition flags a new model starts with.
        GetSettings().displaySpeed = 1;
        screen->SetTransition(GameScreen::kPending);
        screen->FlushScreenChange();
        GetSettings().displaySpeed = c.displaySpeed;
        game.session.play.skip = c.skip;
        screen->Work().Fill(nullptr, GameScreen::kWhite, 255);
        screen->SetTransition(c.transition);
        game.trace.events.clear();
        int answer = 0;
        EXPECT_EQ(FramesOf([&] { answer = screen->FlushScreenChange(); }), c.fadeFrames + 1);
        EXPECT_EQ(answer, c.fadeFrames);
        EXPECT_EQ(screen->Transition(), 0u);
        EXPECT_EQ(test::PixelAt(screen->Committed(), 10, 10), kOpaqueWhite);
        EXPECT_EQ(screen->CommittedSprite().Params().flags, 0u);
        EXPECT_EQ(screen->Layer(0).Children().size(), 1u); // the fade's sprite is gone
        EXPECT_TRUE(game.trace.Has("commit " + std::to_string(c.fadeFrames)));
    }
    // Nothing pending: nothing happens.
    EXPECT_EQ(FramesOf([&] { EXPECT_EQ(screen->FlushScreenChange(), -1); }), 0);
}

TEST_F(GameScreenTest, TheFadesToBlackAndWhiteTake130FramesAndLeaveTheNextCommitSlow) {
    screen->SetTransition(GameScreen::kPending);
    screen->FlushScreenChange();
    screen->Committed().Fill(nullptr, 0x123456, 255);
    EXPECT_EQ(FramesOf([&] { screen->FadeToBlack(); }), 130);
    EXPECT_EQ(test::PixelAt(screen->Committed(), 5, 5), kOpaqueBlack);
    EXPECT_EQ(test::PixelAt(screen->Work(), 5, 5), kOpaqueBlack);
    EXPECT_EQ(screen->CommittedSprite().Params().flags, 0u);
    EXPECT_EQ(screen->Transition(), GameScreen::kSlow);

    EXPECT_EQ(FramesOf([&] { screen->FadeToWhite(); }), 130);
    EXPECT_EQ(test::PixelAt(screen->Committed(), 5, 5), kOpaqueWhite);
    EXPECT_EQ(screen->Layer(0).Children().size(), 1u);

    EXPECT_EQ(FramesOf([&] { screen->ShowPlain(GameScreen::kBlack); }), 1);
    EXPECT_EQ(test::PixelAt(screen->Committed(), 5, 5), kOpaqueBlack);
}

TEST_F(GameScreenTest, TheFlashLeavesTheScreenWhiteWhateverItsCount) {
    for (int32_t count : {2, 0, -3}) {
        screen->ShowPlain(GameScreen::kBlack);
        game.trace.events.clear();
        // Each flash shows for 100 ms (7 frames of 16 ms), with 100 ms dark between.
        const int frames = FramesOf([&] { screen->Flash(count); });
        EXPECT_EQ(frames, count > 0 ? 7 * (2 * count - 1) + 1 : 1) << count;
        EXPECT_EQ(test::PixelAt(screen->Committed(), 799, 599), kOpaqueWhite);
        EXPECT_EQ(screen->Transition() & GameScreen::kSlow, GameScreen::kSlow);
        EXPECT_EQ(game.root.Children().size(), 1u); // only the scene group
        EXPECT_TRUE(game.trace.Has("flash " + std::to_string(count)));
    }
}

TEST_F(GameScreenTest, TheEndingFadesOverTheWindowIn52FramesAndHidesIt) {
    screen->Window().ShowNow();
    game.session.play.textShown = true;
    EXPECT_EQ(FramesOf([&] { screen->FadeOutForEnd(); }), 53);
    EXPECT_FALSE(screen->Window().IsVisible());
    EXPECT_FALSE(game.session.play.textShown);
    // The black layer lies above the window until the run's screen goes.
    EXPECT_EQ(screen->Layer(GameScreen::kWindowLayer).Children().size(), 2u);
}

TEST_F(GameScreenTest, AnAbortInTheMiddleLeavesNoTemporarySprite) {
    const std::function<void()> steps[] = {
        [&] {
            screen->SetTransition(GameScreen::kPending);
            screen->FlushScreenChange();
        },
        [&] { screen->FadeToWhite(); },
        [&] { screen->Flash(3); },
    };
    for (const auto& step : steps) {
        AbortAfter(10);
        EXPECT_THROW(step(), ScriptException);
        EXPECT_EQ(screen->Layer(0).Children().size(), 1u);
        EXPECT_EQ(game.root.Children().size(), 1u);
    }
}

// Pictures of one colour in a folder the script archive reads.
class ComposeTest : public GameScreenTest {
protected:
    void SetUp() override {
        m_archive = CreateDirArchive(Utf8ToUtf16(m_dir.string()));
        game.session.hooks.scriptArchive = m_archive.Get();
    }
    void Picture(const char* name, int32_t size, uint32_t rgb) {
        ComPtr<DxDraw::DxSurface32> s = DxDraw::CreateSurface(32);
        s->Create(size, size);
        s->Fill(nullptr, rgb, 255);
        ASSERT_TRUE(s->SaveBmp24(Utf8ToUtf16((m_dir / (std::string(name) + ".bmp")).string())));
    }
    uint32_t Work(int32_t x, int32_t y) { return test::PixelAt(screen->Work(), x, y); }

    test::ScratchFolder m_scratch{"velmor_compose"};
    const fs::path& m_dir = m_scratch.Path();
    ComPtr<IArchive> m_archive;
};

TEST_F(ComposeTest, GrpDrawsTheBaseAndItsDifferencesAndReportsWhatIsMissing) {
    Picture("B010000", 8, 0xFF0000);
    Picture("B011000", 4, 0x00FF00);
    screen->ComposeGrp(u"B011200");
    EXPECT_EQ(Work(1, 1), 0x0000FF00u);    // the difference over the base
    EXPECT_EQ(Work(6, 6), 0x00FF0000u);    // the base
    EXPECT_EQ(Work(20, 20), kOpaqueBlack); // the work surface is not cleared
    ASSERT_EQ(game.frames.platform.asserts.size(), 1u);
    EXPECT_EQ(game.frames.platform.asserts[0], u"GRP:画像ファイル B010200 がありません。");

    // Other lengths draw nothing.
    screen->Work().Fill(nullptr, 0, 255);
    screen->ComposeGrp(u"B0110000");
    screen->ComposeGrp(u"B01");
    EXPECT_EQ(Work(1, 1), kOpaqueBlack);
    EXPECT_EQ(game.frames.platform.asserts.size(), 1u);
}

TEST_F(ComposeTest, CharactersStandWhereTheirTableSaysAndTheBackgroundAtTheLeft) {
    game.session.config.chrPositions = {{u'T', 100}};
    game.session.config.chlPositions = {{u'*', 40}};
    Picture("H010000", 8, 0x0000FF);
    Picture("T000200", 4, 0xFFFFFF);
    Picture("T000003", 2, 0xFF0000);
    screen->ComposeCharacter(u"T010203", 3);
    EXPECT_EQ(Work(1, 1), 0x000000FFu);
    EXPECT_EQ(Work(100, 0), 0x00FF0000u); // the face over the body
    EXPECT_EQ(Work(103, 3), kOpaqueWhite);
    screen->ComposeCharacter(u"t000200", 4); // CHL: any letter at 40
    EXPECT_EQ(Work(43, 3), kOpaqueWhite);
    screen->ComposeCharacter(u"R000200", 3); // no entry, no wildcard: at 0; missing
    EXPECT_EQ(game.frames.platform.asserts,
              std::vector<std::u16string>{u"CHR:画像ファイル R000200 がありません。"});
    screen->ComposeCharacter(u"T0102", 3); // too short: nothing
    EXPECT_EQ(game.frames.platform.asserts.size(), 1u);
}

} // namespace
} // namespace velmor
