// The message window: the names put into a message and the limit of its buffer, the
// line a message starts on, how long typing takes at each speed and while skipping, the
// restart of a message when the font changes, the window's colour, its layout at each text
// size, and the notice and the yes/no box over it.
#include "script/story/MessageWindow.h"
#include "../ScriptTestSupport.h"
#include "script/core/ScopedView.h"
#include "script/story/NoticeBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velmor {
namespace {

TEST(SubstituteNamesTest, PutsTheNamesInAndNeverGrowsPastTheBuffer) {
    const size_t limit = MessageWindow::kTextChars - 1;
    const std::u16string kanji(limit - 1, u'あ');
    const struct {
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {u"#1と#2", u"湊と水瀬"},
        {u"#3#", u"#3#"},
        {u"##1#", u"#湊#"},
        {u"", u""},
        // Cut at the buffer, whether the text or the names make it long.
        {std::u16string(limit + 10, u'あ'), std::u16string(limit, u'あ')},
        {u"あ" + std::u16string(600, u'#') + u"1", u"あ" + std::u16string(599, u'#') + u"湊"},
        {[] {
             std::u16string t;
             for (int i = 0; i < 600; ++i) {
                 t += u"#2";
             }
             return t;
         }(),
         [limit] {
             std::u16string t;
             while (t.size() < limit) {
                 t += u"水瀬";
             }
             return t.substr(0, limit);
         }()},
        // A character of two units that does not fit is left out whole.
        {kanji + u"\U0002000B", kanji},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SubstituteNames(c.text, u"湊", u"水瀬"), c.expected) << c.text.size();
    }
}

TEST(DisplayWidthTest, CountsNarrowCharactersOnceAndOthersTwice) {
    EXPECT_EQ(DisplayWidth(u"はい"), 4);
    EXPECT_EQ(DisplayWidth(u"Yes!"), 4);
    EXPECT_EQ(DisplayWidth(u"ｱｲｳ"), 3);
    EXPECT_EQ(DisplayWidth(u"\U0002000Ba"), 3);
    EXPECT_EQ(DisplayWidth(u""), 0);
}

class MessageWindowTest : public ::testing::Test {
protected:
    MessageWindowTest() {
        atlas->Create(800, 808);
        atlas->Fill(nullptr, 0xFFFFFF, 255);
        game.session.systemImage = atlas;
        window.Reset(game.root.AddChild(std::make_unique<MessageWindow>(game.session)));
        window->ShowNow();
    }
    // Shows `text`; returns the frames it took.
    int Show(std::u16string_view text) {
        const int start = game.frames.frame;
        window->ShowText(text);
        return game.frames.frame - start;
    }

    test::GameFixture game;
    ComPtr<DxDraw::DxSurface32> atlas = DxDraw::CreateSurface(32);
    ScopedView<MessageWindow> window;
};

TEST_F(MessageWindowTest, TheBackgroundTakesTheWindowColourAndItsLevel) {
    GetSettings().baseColor = {10, 200, 30, 99};
    window->ApplyBaseColour(GetSettings().baseColor);
    DxDraw::DxSurfaceSprite32& panel = *window->GetPanel();
    EXPECT_EQ(test::PixelAt(panel, 100, 100), 0x000AC81Eu);
    EXPECT_EQ(panel.Params().level, 99);
    EXPECT_EQ(panel.Params().flags, DxDraw::blend::kSourceAlpha | DxDraw::blend::kOpacity);
}

TEST_F(MessageWindowTest, ASpeakersLineStartsAtTheTopAndEveryOtherMessageOnTheSecondLine) {
    TextScript::DxMessView2& view = *window->GetView();
    for (const char16_t* text : {u"【燈子】", u"あ", u""}) {
        game.session.play.skip = 0;
        Show(text);
        const int32_t typedLine = view.GetCursor().y;
        game.session.play.skip = 1;
        Show(text);
        EXPECT_EQ(view.GetCursor().y, typedLine) << "skipping prints on the same line";
        EXPECT_EQ(typedLine == 0, StartsWithSpeaker(text));
    }
}

TEST_F(MessageWindowTest, TypingTakesTheDelayOfTheTextSpeedAndNoneWhileSkipping) {
    const struct {
        int32_t percent;
        int skip;
        int frames; // the clearing's frame, then the characters' waits of 16 ms frames
    } cases[] = {
        {0, 0, 1}, {50, 0, 1 + 3 * 1}, {200, 0, 1 + 3 * 2}, {400, 0, 1 + 3 * 3}, {400, 1, 1},
    };
    for (const auto& c : cases) {
        GetSettings().messageWait = c.percent;
        game.session.play.skip = c.skip;
        EXPECT_EQ(Show(u"【あ】"), c.frames) << c.percent << " " << c.skip;
    }
}

TEST_F(MessageWindowTest, AFontChangeWhileTypingStartsTheMessageAgain) {
    GetSettings().messageWait = 400;
    const int once = Show(u"【あいうえお】");
    const POINT end = window->GetView()->GetCursor();
    game.frames.script = [this, start = game.frames.frame](int f, test::FakePlatform&) {
        if (f == start + 8) {
            game.session.records.settingsChanged |= GameRecords::kFontChanged;
        }
    };
    const int restarted = Show(u"【あいうえお】");
    EXPECT_GT(restarted, once + 3);
    EXPECT_EQ(window->GetView()->GetCursor().x, end.x); // typed to its end once more
    EXPECT_EQ(game.session.records.settingsChanged & GameRecords::kFontChanged, 0u);
}

TEST_F(MessageWindowTest, TheNoticeShowsForItsTimeOrUntilAClickAndGoes) {
    const size_t children = game.root.Children().size();
    int start = game.frames.frame;
    ShowNotice(game.session, u"セーブしました", 2000);
    EXPECT_EQ(game.frames.frame - start, 125); // 2000 ms of 16 ms frames
    EXPECT_TRUE(game.trace.Has("notice \"セーブしました\""));
    EXPECT_EQ(game.root.Children().size(), children);

    // A button still held from the click that asked for it does not end it.
    start = game.frames.frame;
    game.frames.script = [start](int f, test::FakePlatform& p) {
        p.SetKey(key::kMouseLeft, f < start + 5 || f == start + 20);
    };
    game.frames.Step(); // the click that asked for the notice
    ShowNotice(game.session, u"セーブしました", 2000);
    EXPECT_EQ(game.frames.frame - start, 20);
    EXPECT_EQ(game.root.Children().size(), children);
}

TEST_F(MessageWindowTest, TheQuestionIsAnsweredByClickingAnAnswer) {
    const size_t children = game.root.Children().size();
    const struct {
        int32_t x;
        bool yes;
    } cases[] = {{310, true}, {410, false}};
    for (const auto& c : cases) {
        game.trace.events.clear();
        game.frames.script = [x = c.x](int f, test::FakePlatform& p) {
            // A click beside the answers is no answer.
            p.input.mouseX = f % 10 < 5 ? 200 : x;
            p.input.mouseY = 210;
            p.SetKey(key::kMouseLeft, f % 10 == 3 || f % 10 == 8);
        };
        EXPECT_EQ(AskYesNo(game.session, u"ロードしてもよろしいですか？"), c.yes);
        EXPECT_TRUE(game.trace.Has(std::string("ask \"ロードしてもよろしいですか？\" -> ") +
                                   (c.yes ? "yes" : "no")));
        EXPECT_EQ(game.root.Children().size(), children);
    }
}

TEST_F(MessageWindowTest, TheTextStopsWhereTheButtonsBeginAndALongLineWraps) {
    // The view's right edge is the buttons' left edge, on the screen.
    TextScript::DxMessView2* view = window->GetView();
    EXPECT_EQ(MessageWindow::kX + int32_t(view->GetX()) + view->GetWidth(),
              MessageWindow::ButtonRect(MessageWindow::kHistory).left);
    // A line lengthened by the longest names wraps inside the view.
    const std::u16string name(8, u'鷹');
    Show(u"僕、" + name + name + u"は、片づけの手を止めて空を見上げた。");
    EXPECT_GT(view->GetCursor().y, MessageWindow::kFontHeight); // on the third line
    EXPECT_LE(view->GetCursor().x, view->GetWidth());
}

TEST(MessageLayoutTest, ALargerSizeGrowsTheWindowUpwardSoThatAsManyLinesFit) {
    const struct {
        int32_t percent;
        int32_t font, y, height;
        RECT text;
    } cases[] = {
        {100, 32, 400, 200, {8, 444, 752, 584}},
        {125, 40, 368, 232, {8, 412, 752, 584}},
        {150, 48, 336, 264, {8, 380, 752, 584}},
        {130, 32, 400, 200, {8, 444, 752, 584}}, // not a size offered: the normal one
    };
    for (const auto& c : cases) {
        const MessageLayout l = MessageWindow::LayoutFor(c.percent);
        EXPECT_EQ(l.fontHeight, c.font) << c.percent;
        EXPECT_EQ(l.y, c.y) << c.percent;
        EXPECT_EQ(l.height, c.height) << c.percent;
        EXPECT_EQ(l.y + l.height, 600) << c.percent; // the bottom stays on the screen's
        EXPECT_EQ(l.textRect, c.text) << c.percent;  // wraps at 752, where the buttons begin
        EXPECT_EQ(l.lines, MessageWindow::kTextLines) << c.percent;
        // The buttons and the icon stay where they are on the screen.
        EXPECT_EQ(l.y + l.buttonTop, MessageWindow::ButtonRect(MessageWindow::kHistory).top);
        EXPECT_EQ(l.y + l.icon.y, 560) << c.percent;
    }
}

TEST_F(MessageWindowTest, AtEachSizeANarratorsThreeLinesStayInsideTheTextAreaAndTheButtonsInPlace) {
    // The background's ornament: a black line along its top and one along its bottom.
    const RECT top{0, 40, 800, 42}, bottom{0, 238, 800, 240};
    atlas->Fill(&top, 0, 255);
    atlas->Fill(&bottom, 0, 255);
    // Three lines of the widest characters after the narrator's blank first line.
    TextScript::DxMessView2& view = *window->GetView();
    for (int32_t percent : {150, 125, 100}) {
        GetSettings().textSize = percent;
        game.session.records.settingsChanged |= GameRecords::kFontChanged;
        const MessageLayout expected = MessageWindow::LayoutFor(percent);
        const int32_t perLine = (744 / expected.fontHeight);
        game.session.play.skip = 1;
        Show(std::u16string(size_t(3 * perLine), u'鬱'));
        SCOPED_TRACE(percent);
        EXPECT_EQ(window->Layout().height, expected.height);
        EXPECT_EQ(window->GetPanel()->GetHeight(), expected.height);
        EXPECT_EQ(int32_t(window->GetY()), expected.y);
        const RECT onScreen{int32_t(window->GetX() + view.GetX()),
                            int32_t(window->GetY() + view.GetY()),
                            int32_t(window->GetX() + view.GetX()) + view.GetWidth(),
                            int32_t(window->GetY() + view.GetY()) + view.GetHeight()};
        EXPECT_EQ(onScreen, expected.textRect);
        // The last line is the fourth, whole inside the view: nothing scrolled away.
        EXPECT_EQ(view.GetCursor().y, 3 * expected.fontHeight);
        EXPECT_LE(view.GetCursor().y + expected.fontHeight, view.GetHeight());
        for (int k = 0; k < MessageWindow::kButtons; ++k) {
            const DxDraw::DxSprite& button = *window->GetButton(k);
            const RECT rect = MessageWindow::ButtonRect(k);
            EXPECT_EQ(int32_t(window->GetX() + button.GetX()), rect.left) << k;
            EXPECT_EQ(int32_t(window->GetY() + button.GetY()), rect.top) << k;
        }
        const DxDraw::DxSprite& icon = *window->AddWaitIcon();
        EXPECT_EQ(int32_t(window->GetY() + icon.GetY()), 560);
        window->RemoveWaitIcon();
        // The background's ornament lines keep to the panel's top and bottom.
        DxDraw::DxSurfaceSprite32& panel = *window->GetPanel();
        EXPECT_EQ(test::PixelAt(panel, 100, 0), 0u);
        EXPECT_EQ(test::PixelAt(panel, 100, expected.height - 1), 0u);
        EXPECT_NE(test::PixelAt(panel, 100, expected.height / 2), 0u);
        // Hiding and showing the window again keeps its layout.
        window->HideNow();
        EXPECT_FALSE(window->IsVisible());
        window->ShowNow();
        EXPECT_TRUE(window->IsVisible() && view.IsVisible());
        EXPECT_EQ(window->Layout().height, expected.height);
    }
}

TEST_F(MessageWindowTest, AMessageLongerThanTheLargerTextsLinesWaitsForAClickThenGoesOnFromTheTop) {
    // Six lines of 15 characters at 150 %, four of 23 at 100 %: after the narrator's blank
    // line, more than the window's four lines either way.
    const std::u16string text(90, u'鬱');
    TextScript::DxMessView2& view = *window->GetView();
    GetSettings().messageWait = 0;
    const struct {
        int32_t percent;
        int waits;    // `more` in the trace
        int32_t endY; // the line the message ends on
    } cases[] = {
        {150, 1, 2 * 48}, // three lines of it, a click, the other three from the top
        {100, 0, 3 * 32}, // scrolled a line, as the window always did
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        GetSettings().textSize = c.percent;
        game.session.records.settingsChanged |= GameRecords::kFontChanged;
        game.trace.events.clear();
        const int start = game.frames.frame;
        game.frames.script = [start](int f, test::FakePlatform& p) {
            p.SetKey(key::kMouseLeft, f == start + 20);
        };
        const int frames = Show(text);
        EXPECT_EQ(game.trace.Count("more"), c.waits);
        EXPECT_EQ(frames >= 20, c.waits > 0) << frames;
        EXPECT_EQ(view.GetCursor().y, c.endY);
        EXPECT_EQ(view.GetWaitCursor(), nullptr); // the view's cursor went with its wait
    }
    // Printed at once (the page wait's redraw after a new font), it waits too.
    game.trace.events.clear();
    game.frames.script = [start = game.frames.frame](int f, test::FakePlatform& p) {
        p.SetKey(key::kMouseLeft, f == start + 10);
    };
    view.Clear(0);
    view.SetCursor(0, 0);
    GetSettings().textSize = 150;
    window->ApplyFont();
    window->PrintAtOnce(text);
    EXPECT_EQ(game.trace.Count("more"), 1);
    EXPECT_EQ(view.GetCursor().y, 2 * 48);
    // Skipping prints at once, without a wait.
    GetSettings().textSize = 150;
    game.session.records.settingsChanged |= GameRecords::kFontChanged;
    game.session.play.skip = 1;
    game.trace.events.clear();
    EXPECT_LT(Show(text), 5);
    EXPECT_FALSE(game.trace.Has("more"));
}

} // namespace
} // namespace velmor
