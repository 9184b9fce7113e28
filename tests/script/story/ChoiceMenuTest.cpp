// The in-text choice: how its items are laid out and hit, what a run of SEL lines offers
// and where the chosen item leads, the red of the item under the mouse, the reading modes
// and the window menu around a choice, and the errors a chosen item can meet.
#include "script/story/ChoiceMenu.h"
#include "../ScriptTestSupport.h"
#include "dxdraw/DxMessView2.h"
#include "dxdraw/DxSprite.h"
#include "misc/Error.h"
#include "script/story/ChoiceScope.h"
#include "script/story/GameScreen.h"
#include "textscript/VariableStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor {
namespace {

using Item = ChoiceMenu::Item;

TEST(ChoiceMenuLayoutTest, ItemsAreCentredRowByRowAndHitAcrossThePanelOrTheirText) {
    const struct {
        std::u16string text;
        size_t row;
        std::u16string shown;
        int32_t x, width;
        RECT hit;
    } cases[] = {
        // Short texts share the panel's middle, 192 to 608.
        {u"はい", 0, u"はい", 328, 64, {192, 148, 608, 188}},
        {u"OK", 1, u"OK", 344, 32, {192, 190, 608, 230}},
        // Half-width kana count as ASCII; a surrogate pair is one wide character.
        {u"ｱｲｳ𠮷", 2, u"ｱｲｳ𠮷", 320, 80, {192, 232, 608, 272}},
        // Twelve wide characters still use the fixed rectangle; thirteen are hit across
        // themselves.
        {u"あいうえおかきくけこさし",
         0,
         u"あいうえおかきくけこさし",
         168,
         384,
         {192, 148, 608, 188}},
        {u"あいうえおかきくけこさしす",
         0,
         u"あいうえおかきくけこさしす",
         152,
         416,
         {192, 148, 608, 188}},
        {u"あいうえおかきくけこさしすせ",
         2,
         u"あいうえおかきくけこさしすせ",
         136,
         448,
         {176, 232, 624, 272}},
        // A text wider than the view is cut to it, a surrogate pair kept whole.
        {std::u16string(21, u'あ') + u"a𠮷𠮷",
         1,
         std::u16string(21, u'あ') + u"a𠮷",
         0,
         720,
         {40, 190, 760, 230}},
        {std::u16string(45, u'a') + u"b", 0, std::u16string(45, u'a'), 0, 720, {40, 148, 760, 188}},
        {u"", 0, u"", 360, 0, {192, 148, 608, 188}},
    };
    for (const auto& c : cases) {
        std::vector<std::u16string> texts(c.row + 1, u"x");
        texts[c.row] = c.text;
        const std::vector<Item> items = ChoiceMenu::Layout(texts);
        ASSERT_EQ(items.size(), c.row + 1);
        const Item& item = items[c.row];
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        EXPECT_EQ(item.text, c.shown);
        EXPECT_EQ(item.x, c.x);
        EXPECT_EQ(item.y, 42 * int32_t(c.row));
        EXPECT_EQ(item.width, c.width);
        EXPECT_TRUE(item.hit == c.hit) << item.hit.left << "," << item.hit.top << " "
                                       << item.hit.right << "," << item.hit.bottom;
    }
}

TEST(ChoiceMenuLayoutTest, ThePanelGrowsARowPerItemAndAMenuHasThreeAtMost) {
    EXPECT_TRUE(ChoiceMenu::PanelCell(1) == (RECT{72, 240, 656, 280}));
    EXPECT_TRUE(ChoiceMenu::PanelCell(2) == (RECT{72, 240, 656, 322}));
    EXPECT_TRUE(ChoiceMenu::PanelCell(3) == (RECT{72, 240, 656, 364}));
    EXPECT_EQ(ChoiceMenu::Layout({u"a", u"b", u"c", u"d", u"e"}).size(), 3u);
    EXPECT_TRUE(ChoiceMenu::Layout({}).empty());
}

// Scripts whose SEL lines lead to labels that record the way taken in WENT.
constexpr std::string_view kFourItems = ".SEL L1 一つ目\n"      // line 1
                                        ".SEL L2 二つ目\n"      // line 2
                                        ".SEL NOWHERE 三つ目\n" // line 3
                                        ".SEL L4 四つ目\n"
                                        "\n"
                                        ".LAB L1\n.PST WENT = 1\n.JMP FIN\n\n"
                                        ".LAB L2\n.PST WENT = 2\n.JMP FIN\n\n"
                                        ".LAB L4\n.PST WENT = 4\n\n"
                                        ".LAB FIN\n";

class ChoiceRunTest : public ::testing::Test {
protected:
    // The frames of the run: the mouse rests on item `item`'s row (in the middle of the
    // panel) from the frame the menu opens, and the left button goes down `after` frames
    // later. `during` looks at the game while the menu is open.
    void Choose(int item, int after = 3, std::function<void(int frame)> during = nullptr) {
        game.frames.script = [this, item, after, during](int f, test::FakePlatform& p) {
            if (m_opened < 0 && FindEvent("choice ") >= 0) {
                m_opened = f;
            }
            p.input.mouseX = 400;
            p.input.mouseY = 148 + 42 * item + 20;
            p.SetKey(key::kMouseLeft, m_opened >= 0 && f == m_opened + after);
            if (during && m_opened >= 0) {
                during(f - m_opened);
            }
        };
    }
    int FindEvent(std::string_view prefix) const {
        for (size_t i = 0; i < game.trace.events.size(); ++i) {
            if (game.trace.events[i].rfind(prefix, 0) == 0) {
                return int(i);
            }
        }
        return -1;
    }
    ScriptAbort Run(std::string_view script) {
        m_group = test::CompileGame(game.session, script);
        return m_group->Run(-1);
    }

    test::GameFixture game;
    std::unique_ptr<ScriptStateGroup_App> m_group;
    int m_opened = -1;
};

TEST_F(ChoiceRunTest, ARunOfSelLinesOffersItsFirstThreeAndTheChosenOneLeadsOn) {
    size_t panelHeight = 0;
    size_t childrenWhileOpen = 0;
    Choose(1, 3, [&](int at) {
        if (at != 2) { // the menu is open, not yet chosen
            return;
        }
        DxDraw::DxDrawGroup& layer = game.session.screen->Layer(GameScreen::kWindowLayer);
        childrenWhileOpen = layer.Children().size();
        for (ssView* v : layer.Children()) {
            auto* panel = dynamic_cast<DxDraw::DxSprite*>(v);
            if (panel && !dynamic_cast<TextScript::DxMessView2*>(v)) {
                panelHeight = size_t(panel->GetCell().height);
            }
        }
    });
    EXPECT_EQ(Run(kFourItems), ScriptAbort::None);
    EXPECT_EQ(TextScript::EvaluateOperand(u"WENT", 0), 2);
    EXPECT_TRUE(game.trace.Has("choice \"一つ目\" \"二つ目\" \"三つ目\""));
    EXPECT_TRUE(game.trace.Has("chose 2"));
    EXPECT_EQ(childrenWhileOpen, 3u); // the window, the panel and the items' view
    EXPECT_EQ(panelHeight, 124u);     // the panel of three rows
}

TEST_F(ChoiceRunTest, TheItemUnderTheMouseIsRedAndTurnsWhiteWhenTheMouseLeaves) {
    // Looks for red and white text pixels in the rows of items 0 and 1.
    auto colours = [this](int row) {
        TextScript::DxMessView2* view = nullptr;
        for (ssView* v : game.session.screen->Layer(GameScreen::kWindowLayer).Children()) {
            if (auto* items = dynamic_cast<TextScript::DxMessView2*>(v);
                items && items->GetWidth() == ChoiceMenu::kViewWidth) {
                view = items;
            }
        }
        std::pair<bool, bool> found{false, false}; // red, white
        for (int32_t y = 42 * row; view && y < 42 * row + 32; ++y) {
            for (int32_t x = 0; x < ChoiceMenu::kViewWidth; ++x) {
                const uint32_t p = test::PixelAt(*view, x, y);
                const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                found.first |= r == 255 && g == 0 && b == 0;
                found.second |= r == 255 && g == 255 && b == 255;
            }
        }
        return found;
    };
    std::vector<std::pair<bool, bool>> seen;
    game.frames.script = [&](int f, test::FakePlatform& p) {
        if (FindEvent("choice ") < 0) {
            return;
        }
        if (m_opened < 0) {
            m_opened = f;
        }
        const int at = f - m_opened;
        p.input.mouseX = at < 5 ? 400 : 700; // on item 1, then off every item
        p.input.mouseY = 148 + 42 + 20;
        if (at == 3 || at == 7) {
            seen.push_back(colours(0));
            seen.push_back(colours(1));
        }
        if (at >= 9) { // choose item 0
            p.input.mouseX = 400;
            p.input.mouseY = 160;
            p.SetKey(key::kMouseLeft, at == 11);
        }
    };
    EXPECT_EQ(Run(kFourItems), ScriptAbort::None);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], std::make_pair(false, true)); // item 0 white
    EXPECT_EQ(seen[1], std::make_pair(true, false)); // item 1 red under the mouse
    EXPECT_EQ(seen[3], std::make_pair(false, true)); // white again once the mouse left
    EXPECT_EQ(TextScript::EvaluateOperand(u"WENT", 0), 1);
}

TEST_F(ChoiceRunTest, TheCursorKeysLightAnItemRoundTheEndsAndEnterChoosesIt) {
    // Up from nothing lights the last item, down goes round to the first and on; Enter
    // takes the lit one while the mouse rests away from the menu.
    game.frames.script = [this](int f, test::FakePlatform& p) {
        if (m_opened < 0 && FindEvent("choice ") >= 0) {
            m_opened = f;
        }
        const int at = m_opened < 0 ? -1 : f - m_opened;
        p.SetKey(key::kUp, at == 2);
        p.SetKey(key::kDown, at == 4 || at == 6);
        p.SetKey(key::kEnter, at == 8);
    };
    EXPECT_EQ(Run(kFourItems), ScriptAbort::None);
    EXPECT_TRUE(game.trace.Has("chose 2"));
    EXPECT_EQ(TextScript::EvaluateOperand(u"WENT", 0), 2);
    EXPECT_EQ(NextItem(-1, 1, 3), 0);
    EXPECT_EQ(NextItem(2, 1, 3), 0);
    EXPECT_EQ(NextItem(0, -1, 3), 2);
}

TEST_F(ChoiceRunTest, AMissingLabelIsReportedOnTheLineOfTheItemChosen) {
    Choose(2);
    try {
        Run(kFourItems);
        ADD_FAILURE() << "no error";
    } catch (const ExceptionHandleT& e) {
        const TextScript::ScriptStateNode* third = m_group->First()->Next()->Next();
        EXPECT_EQ(third->Arg(0), u"NOWHERE");
        EXPECT_EQ(e.Line(), third->Line());
        EXPECT_NE(e.Line(), m_group->First()->Line());
        EXPECT_EQ(e.Message(), u"ラベルが見つかりません。[NOWHERE]");
    }
    // The menu went with the run's scene.
    EXPECT_TRUE(game.root.Children().empty());
}

TEST_F(ChoiceRunTest, TheDebugWindowsJumpIsTakenInsteadOfTheChosenItem) {
    Choose(0, 3, [this](int at) {
        if (at == 1) {
            game.session.RequestJump(u"L4");
        }
    });
    EXPECT_EQ(Run(kFourItems), ScriptAbort::None);
    EXPECT_EQ(TextScript::EvaluateOperand(u"WENT", 0), 4);
    EXPECT_TRUE(game.trace.Has("chose 1"));
}

TEST_F(ChoiceRunTest, AMenuRequestEndsTheChoiceAndTheMenuGoesWithTheScene) {
    game.frames.script = [this](int, test::FakePlatform&) {
        if (FindEvent("choice ") >= 0) {
            throw ScriptException(ScriptAbort::Title);
        }
    };
    EXPECT_EQ(Run(kFourItems), ScriptAbort::Title);
    EXPECT_EQ(FindEvent("chose"), -1);
    EXPECT_TRUE(game.root.Children().empty());
}

// Records what the window menu was told.
std::vector<std::pair<bool, bool>> g_menus;

TEST(ChoiceScopeTest, AChoiceEndsSkipOrAutoWhenTheSettingsAskAndOpensTheSaveMenu) {
    const struct {
        uint8_t textSkip2;
        int skipBefore;
        bool autoBefore;
        int skipAfter;
        bool autoAfter;
    } cases[] = {
        {1, 1, false, 0, false}, {1, 2, true, 0, true}, // skip goes first; auto stays
        {1, 0, true, 0, false},  {0, 1, false, 1, false}, {0, 0, true, 0, true},
    };
    for (const auto& c : cases) {
        test::GameFixture game;
        game.session.hooks.pageWaitMenus = [](bool open, bool replay) {
            g_menus.emplace_back(open, replay);
        };
        g_menus.clear();
        GetSettings().textSkip2 = c.textSkip2;
        game.session.play.skip = c.skipBefore;
        game.session.play.autoMode = c.autoBefore;
        {
            ChoiceScope scope(game.session);
            EXPECT_EQ(game.session.play.skip, c.skipAfter);
            EXPECT_EQ(game.session.play.autoMode, c.autoAfter);
            EXPECT_EQ(g_menus, (std::vector<std::pair<bool, bool>>{{true, false}}));
        }
        EXPECT_EQ(g_menus.back(), std::make_pair(false, false));
    }
}

} // namespace
} // namespace velmor
