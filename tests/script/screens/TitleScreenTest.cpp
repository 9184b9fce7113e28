// The title screen as the player meets it: a click while it fades in, and the window
// menu's requests (a return to the title, a load, a step back) at every moment of it (each
// frame of its fade-in, while the player chooses, while it fades out after quit or after the
// start item), each of which either acts or has nothing to act on and none of which ever
// leaves the title as an error.
#include "script/screens/TitleScreen.h"
#include "../ScriptTestSupport.h"
#include "archive/IArchive.h"
#include "dxdraw/DxSurface32.h"
#include "misc/Error.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmor {
namespace {

using TextScript::TitleChoice;

constexpr POINT kMenu{524, 248};
constexpr int kFadeFrames = 16; // 0, 17, …, 255
constexpr int kChooseAt = 30;   // the frame the player clicks an item, from the title's start

class TitleScreenTest : public ::testing::Test {
protected:
    TitleScreenTest() {
        ComPtr<DxDraw::DxSurface32> atlas = DxDraw::CreateSurface(32);
        atlas->Create(800, 1200);
        atlas->Fill(nullptr, 0x203040, 255);
        std::filesystem::create_directories(m_folder.Path() / "title");
        EXPECT_TRUE(atlas->SaveBmp24(Utf8ToUtf16((m_folder.Path() / "title/title.bmp").string())));
        m_archive = CreateDirArchive(Utf8ToUtf16(m_folder.Path().string()));
        game.session.hooks.scriptArchive = m_archive.Get();
        game.session.config.titleMenu = kMenu;
        game.session.loadSlot = 4; // the save the menu's load dialog chose
    }

    // Runs the title; the player clicks `item` at kChooseAt, and `request` arrives at
    // frame `at` (both counted from the title's start). Returns the choice, or none when
    // the request left the title as an error.
    std::optional<TitleChoice> Run(int item, ScriptAbort request, int at) {
        const int start = game.frames.frame;
        game.frames.script = [=](int f, test::FakePlatform& p) {
            const RECT r = TitleScreen::SlotRect(kMenu, item);
            p.input.mouseX = (r.left + r.right) / 2;
            p.input.mouseY = (r.top + r.bottom) / 2;
            p.SetKey(key::kMouseLeft, f - start == kChooseAt);
            if (f - start == at) {
                throw ScriptException(request);
            }
        };
        TitleScreen title(game.session);
        try {
            return title.Run();
        } catch (...) {
            return std::nullopt;
        }
    }

    test::GameFixture game;
    test::ScratchFolder m_folder{"velmor_title"};
    ComPtr<IArchive> m_archive;
};

TEST_F(TitleScreenTest, EveryRequestAtEveryMomentActsOrIsDroppedAndNoneIsAnError) {
    // The moments, each with the item the player clicks at kChooseAt: the fade-in's frames,
    // the menu before the click, the fade-out after quit, the fade-out after the start.
    struct Moment {
        const char* what;
        int at;
        int item;
        TitleChoice chosen; // what the title gives when the request is dropped
    };
    std::vector<Moment> moments;
    for (int f = 1; f <= kFadeFrames; ++f) {
        moments.push_back({"fade-in", f, TitleScreen::kExit, TitleChoice::Quit});
    }
    moments.push_back({"menu", kChooseAt - 5, TitleScreen::kExit, TitleChoice::Quit});
    moments.push_back(
        {"fade-out after quit", kChooseAt + 6, TitleScreen::kExit, TitleChoice::Quit});
    moments.push_back(
        {"fade-out after the start", kChooseAt + 6, TitleScreen::kStart, TitleChoice::NewGame});
    const struct {
        ScriptAbort request;
        std::optional<TitleChoice> acts; // none: dropped
    } requests[] = {
        {ScriptAbort::Title, TitleChoice::Again},
        {ScriptAbort::Load, TitleChoice::Load},
        {ScriptAbort::StepBack, std::nullopt}, // nothing to step back to on the title
    };
    for (const auto& r : requests) {
        for (const Moment& m : moments) {
            SCOPED_TRACE(std::string(m.what) + " frame " + std::to_string(m.at) + ", request " +
                         std::to_string(int(r.request)));
            const std::optional<TitleChoice> choice = Run(m.item, r.request, m.at);
            ASSERT_TRUE(choice.has_value()) << "the request left the title as an error";
            EXPECT_EQ(*choice, r.acts.value_or(m.chosen));
            EXPECT_TRUE(game.root.Children().empty()); // the title's sprites went with it
        }
    }
}

TEST_F(TitleScreenTest, AClickOnAnItemWhileTheTitleFadesInChoosesIt) {
    const int start = game.frames.frame;
    game.frames.script = [=](int f, test::FakePlatform& p) {
        const RECT r = TitleScreen::SlotRect(kMenu, TitleScreen::kExit);
        p.input.mouseX = (r.left + r.right) / 2;
        p.input.mouseY = (r.top + r.bottom) / 2;
        p.SetKey(key::kMouseLeft, f - start == 5);
    };
    TitleScreen title(game.session);
    EXPECT_EQ(title.Run(), TitleChoice::Quit);
    EXPECT_TRUE(game.trace.Has("title-item 5"));
    // The click ended the fade: the title left well before a whole fade and its fade-out.
    EXPECT_LT(game.frames.frame - start, 2 * kFadeFrames + 5);
}

} // namespace
} // namespace velmor
