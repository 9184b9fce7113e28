// The brand logo and the credits roll: the frames their fades and holds take, which input
// shortens which part, the order of the credit pictures, and that neither leaves its
// sprite behind, also when a menu request ends it.
#include "script/screens/BrandLogo.h"
#include "../ScriptTestSupport.h"
#include "archive/IArchive.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/DxSurface32.h"
#include "misc/Error.h"
#include "script/core/SystemConfig.h"
#include "script/story/EndingSequence.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace velmor {
namespace {

namespace fs = std::filesystem;

void Logo(GameSession& session) {
    ShowBrandLogo(session.hooks);
}

void Ending(GameSession& session) {
    ShowEnding(session);
}

class PictureSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_archive = CreateDirArchive(Utf8ToUtf16(m_dir.string()));
        game.session.hooks.scriptArchive = m_archive.Get();
        for (const char* name : {"brand", "ed01", "ed02", "ed03"}) {
            ComPtr<DxDraw::DxSurface32> s = DxDraw::CreateSurface(32);
            s->Create(8, 8);
            s->Fill(nullptr, 0x336699, 255);
            ASSERT_TRUE(s->SaveBmp24(Utf8ToUtf16((m_dir / (std::string(name) + ".bmp")).string())));
        }
    }
    void TearDown() override { game.session.config = SystemConfig{}; }
    // Runs `sequence` with the left button (or `key`) pressed on the frames `presses`
    // lists; keeps the level of the sequence's sprite after each frame.
    int Frames(void (*sequence)(GameSession&), std::vector<int> presses,
               int pressKey = key::kMouseLeft) {
        m_levels.clear();
        const int start = game.frames.frame;
        game.frames.script = [this, presses, pressKey, start](int f, test::FakePlatform& p) {
            const int at = f - start;
            p.SetKey(pressKey, std::find(presses.begin(), presses.end(), at) != presses.end());
            if (!game.root.Children().empty()) {
                auto* sprite = dynamic_cast<DxDraw::DxSprite*>(game.root.Children().front());
                m_levels.push_back(sprite ? sprite->Params().level : -1);
            }
        };
        sequence(game.session);
        EXPECT_TRUE(game.root.Children().empty()) << "the sprite outlived its sequence";
        return game.frames.frame - start;
    }

    test::GameFixture game;
    test::ScratchFolder m_scratch{"velmor_sequences"};
    const fs::path& m_dir = m_scratch.Path();
    ComPtr<IArchive> m_archive;
    std::vector<int16_t> m_levels;
};

constexpr int kFade = 65;            // 0, 4, …, 252, 255
constexpr int kHold = 5000 / 16 + 1; // frames of 16 ms until 5000 ms have passed

TEST_F(PictureSequenceTest, TheLogoFadesHoldsAndFadesAndOnlyTheLeftButtonShortensTheFades) {
    const int alone = Frames(Logo, {});
    EXPECT_NEAR(alone, 2 * kFade + kHold, 2);
    EXPECT_EQ(m_levels.front(), 0);
    EXPECT_EQ(m_levels[size_t(kFade - 1)], 255);
    EXPECT_TRUE(game.trace.Has("logo"));

    // A left click in the fade-in shows the logo whole, a second ends the hold, a third in
    // the fade-out takes it away at once.
    EXPECT_EQ(Frames(Logo, {10, 12, 20}), 20);
    EXPECT_EQ(m_levels[10], 255); // seen by the frame after the click

    // The right button ends the hold, never a fade.
    EXPECT_EQ(Frames(Logo, {10, 70}, key::kMouseRight), 2 * kFade + 5);
}

TEST_F(PictureSequenceTest, TheCreditsShowInOrderTheLastOneLongestAndClicksShortenOnlyTheHolds) {
    game.session.config.creditCount = 3;
    const int alone = Frames(Ending, {});
    EXPECT_NEAR(alone, 6 * 17 + 2 * kHold + 20000 / 16, 4);
    std::vector<std::string> credits;
    for (const std::string& e : game.trace.events) {
        if (e.rfind("credit", 0) == 0) {
            credits.push_back(e);
        }
    }
    EXPECT_EQ(credits, (std::vector<std::string>{"credit 1", "credit 2", "credit 3"}));

    // A click in each hold ends it; the fades of 17 frames run to their end.
    std::vector<int> clicks;
    for (int f = 0; f < 400; f += 2) {
        clicks.push_back(f);
    }
    EXPECT_NEAR(Frames(Ending, clicks), 6 * 17 + 3, 3);

    game.session.config.creditCount = 0;
    EXPECT_EQ(Frames(Ending, {}), 0);
}

TEST_F(PictureSequenceTest, AMenuRequestTakesTheSequencesSpriteAwayAndPassesOn) {
    game.session.config.creditCount = 3;
    for (void (*sequence)(GameSession&) : {Logo, Ending}) {
        const int start = game.frames.frame;
        game.frames.script = [start](int f, test::FakePlatform&) {
            if (f - start == 40) {
                throw ScriptException(ScriptAbort::Load);
            }
        };
        try {
            sequence(game.session);
            ADD_FAILURE() << "the abort did not pass";
        } catch (const ScriptException& e) {
            EXPECT_EQ(e.Reason(), ScriptAbort::Load);
        }
        EXPECT_TRUE(game.root.Children().empty());
    }
}

TEST_F(PictureSequenceTest, AMissingCreditPictureIsAnEngineError) {
    game.session.config.creditCount = 4;
    EXPECT_THROW(ShowEnding(game.session), ExceptionHandleT);
    EXPECT_TRUE(game.root.Children().empty());
}

} // namespace
} // namespace velmor
