// The text view: printing with the name markers, control streams with surrogate pairs
// and state changes, the per-character wait and what skips it, the font and cell, and
// the click wait with its cursor, sound and auto-advance time.
#include "TextTestSupport.h"
#include "dxdraw/DxDrawGroup.h"
#include "dxdraw/DxMessView2.h"
#include "dxdraw/MessageEnvironment.h"
#include "misc/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

namespace velmor::TextScript {
namespace {

namespace text = DxDraw::text;

constexpr char16_t kMincho[] = u"ＭＳ 明朝";

class DxMessViewTest : public ::testing::Test {
protected:
    void SetUp() override { view = AddView(); }
    DxMessView2* AddView() {
        DxMessView2* v = window.AddChild(std::make_unique<DxMessView2>(96, 40));
        v->SetPosition(10, 20);
        v->SetFont(16, 0, kMincho);
        return v;
    }

    test::TextFrames frames;
    DxDraw::DxDrawGroup window;
    DxMessView2* view = nullptr;
};

TEST_F(DxMessViewTest, NameMarkersPrintThePlayersNames) {
    const char16_t* names[] = {u"", u"アキ", u"ハル"};
    MessageEnvironment::SetNameProvider([&](int which) { return std::u16string(names[which]); });
    view->PrintText(u"#1と#2と#3#", 0xFFFFFF, 0);
    DxMessView2* written = AddView();
    written->PrintText(u"アキとハルと#3#", 0xFFFFFF, 0);
    EXPECT_EQ(test::Pixels(*view), test::Pixels(*written));

    // The names are asked for at each print.
    names[1] = u"ナツ";
    view->Clear(0);
    view->SetCursor(0, 0);
    view->PrintText(u"#1", 0xFFFFFF, 0);
    written->Clear(0);
    written->SetCursor(0, 0);
    written->PrintText(u"ナツ", 0xFFFFFF, 0);
    EXPECT_EQ(test::Pixels(*view), test::Pixels(*written));
}

TEST_F(DxMessViewTest, AStopOrClosingBracketThatWouldBeginALineTakesTheCharacterBeforeAlong) {
    struct Case {
        const char16_t* text; // in a line of six characters
        POINT cursor;
        const char16_t* laidOut;
    };
    const Case cases[] = {
        {u"漢字漢字漢。", {96, 0}, u"漢字漢字漢。"},
        {u"漢字漢字漢字。", {32, 16}, u"漢字漢字漢\n字。"},
        {u"漢字漢字漢」。", {48, 16}, u"漢字漢字\n漢」。"},
        {u"漢字漢字漢字字", {16, 16}, u"漢字漢字漢字\n字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::u16string_view(c.text).size());
        view->Clear(0);
        view->SetCursor(0, 0);
        view->PrintText(c.text, 0xFFFFFF, 0);
        EXPECT_EQ(view->GetCursor(), c.cursor);
        DxMessView2* written = AddView();
        written->PrintText(c.laidOut, 0xFFFFFF, 0);
        EXPECT_EQ(test::Pixels(*view), test::Pixels(*written));
    }
}

int RecordBefore(DxDraw::TextState* state, DxDraw::DxSurface32*, int event, uint32_t ch) {
    if (event == text::kEventBefore) {
        static_cast<std::vector<uint32_t>*>(state->callbackData)->push_back(ch);
    }
    return 0;
}

TEST_F(DxMessViewTest, PlayJoinsSurrogatePairsAndAppliesChanges) {
    std::vector<uint32_t> drawn;
    view->GetTextState().callback = &RecordBefore;
    view->GetTextState().callbackData = &drawn;
    const ControlEntry stream[] = {
        {control::kChar, 0xD840},
        {control::kColour, 0x0000FF},
        {control::kChar, 0xDC0B},
        {control::kChar, 'A'},
        {control::kChar, 0xD840},
        {control::kChar, 'B'},
        {control::kWait, 30},
        {control::kBold, 0},
        {control::kShadow, 0},
        {control::kOutline, 1},
        {control::kWaitSwitch, 0},
        {3, 99},
        {7, 99},
        {control::kChar, 0xDBFF},
        {control::kEnd, 0},
        {control::kChar, 'X'},
    };
    view->Play(stream);
    // A pair is one code point; a high surrogate without its pair is drawn alone.
    EXPECT_EQ(drawn, (std::vector<uint32_t>{0x2000B, 'A', 0xD840, 'B', 0xDBFF}));
    EXPECT_EQ(view->GetColour(), 0x0000FFu);
    EXPECT_EQ(view->GetCharWait(), 30);
    EXPECT_FALSE(view->GetWaitSwitch());
    EXPECT_EQ(view->GetTextFlags(), text::kOutline);

    // A print starts afresh: its colour comes as 0x00RRGGBB, the callback and mark go.
    view->GetTextState().mark = 7;
    const ControlEntry empty[] = {{control::kEnd, 0}};
    view->Print(empty, 0x112233, 20);
    EXPECT_EQ(view->GetColour(), 0x332211u);
    EXPECT_EQ(view->GetMark(), 0);
    EXPECT_EQ(view->GetTextState().callback, nullptr);
    EXPECT_EQ(view->GetCharWait(), 20);
    EXPECT_TRUE(view->GetWaitSwitch());
}

TEST_F(DxMessViewTest, WaitsAfterEachCharacterUnlessSkipping) {
    struct Case {
        const char* what;
        int heldKey;     // -1: none
        bool gameSkips;  // skipping switched on by the game
        bool waitSwitch; // characters wait at all
        int frames;      // frames the print takes
        int callbacks;
    };
    const Case cases[] = {
        {"typing", -1, false, true, 3 * 4, 3}, // 50 ms is 4 frames of 16 ms
        {"Ctrl held", key::kLeftCtrl, false, true, 0, 3},
        {"right button held", key::kMouseRight, false, true, 0, 3},
        {"the game skips", -1, true, true, 0, 3},
        {"waits switched off", -1, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.heldKey >= 0) {
            frames.Hold(c.heldKey, 0, 1000);
        } else {
            frames.script = nullptr;
        }
        // The held key reaches the input record; Ctrl is the skip key a quarter of a second on.
        frames.Step(c.heldKey == key::kLeftCtrl ? 17 : 1);
        MessageEnvironment::SetSkipQuery([&] { return c.gameSkips; });
        int callbacks = 0;
        const ControlEntry stream[] = {{control::kWaitSwitch, c.waitSwitch},
                                       {control::kChar, U'一'},
                                       {control::kChar, U'二'},
                                       {control::kChar, U'三'},
                                       {control::kEnd, 0}};
        const int start = frames.frame;
        view->Print(
            stream, 0xFFFFFF, 50, [](void* n) { ++*static_cast<int*>(n); }, &callbacks);
        EXPECT_EQ(frames.frame - start, c.frames);
        EXPECT_EQ(callbacks, c.callbacks);
        EXPECT_EQ(view->GetTextState().beginCount, 0);
    }
}

TEST_F(DxMessViewTest, AnExceptionFromTheCallbackEndsThePrint) {
    const ControlEntry stream[] = {{control::kChar, U'一'}, {control::kChar, U'二'}, {0, 0}};
    auto abort = [](void*) { throw ScriptException(ScriptAbort::TextOutput); };
    EXPECT_THROW(view->Print(stream, 0xFFFFFF, 50, abort, nullptr), ScriptException);
    EXPECT_EQ(view->GetTextState().beginCount, 0);
    EXPECT_EQ(view->GetTextState().font->GetBeginCount(), 0);
    view->SetFont(24, 0, nullptr); // the font can be replaced, as after a font change
}

TEST_F(DxMessViewTest, SetFontMakesANewFontAndCell) {
    view->GetTextState().charSpacing = 3;
    view->SetFont(20, 4, nullptr);
    EXPECT_EQ(view->GetTextState().font->GetFamilyName(), u"IPAGothic");
    EXPECT_EQ(view->GetCharCell().cx, 20);
    EXPECT_EQ(view->GetCharCell().cy, 24);
    EXPECT_EQ(view->MeasureText(u"Aあ"), 10 + 20);
    EXPECT_EQ(view->GetWidth(), 96);
    EXPECT_EQ(view->GetHeight(), 40);
}

// A sound that plays until a given frame.
class FrameSound : public IWaitSound {
public:
    FrameSound(const test::TextFrames& frames, int until) : m_frames(frames), m_until(until) {}
    bool IsPlaying() override { return !stopped && m_frames.frame < m_until; }
    void Stop() override {
        ++stops;
        stopped = true;
    }
    int stops = 0;
    bool stopped = false;

private:
    const test::TextFrames& m_frames;
    int m_until;
};

class ClickWaitTest : public DxMessViewTest {
protected:
    void SetUp() override {
        DxMessViewTest::SetUp();
        ComPtr<DxDraw::DxSurface32> image = DxDraw::CreateSurface(32);
        ASSERT_TRUE(image->Create(80, 8));
        // Eight cells: cursor 1 is the second four, told apart by their left edge.
        std::vector<DxDraw::SpriteCell> cells(8);
        for (int i = 0; i < 8; ++i) {
            cells[size_t(i)].width = cells[size_t(i)].height = 8;
            cells[size_t(i)].anchorX = cells[size_t(i)].anchorY = 8;
            cells[size_t(i)].source = RECT{i * 10, 0, i * 10 + 8, 8};
        }
        MessageEnvironment::SetSystemImage(image, cells);
    }
    int CursorCell() const { return view->GetWaitCursor()->GetCell().source.left / 10 - 4; }
};

TEST_F(ClickWaitTest, CursorTurnsEvery100MsUntilAClick) {
    view->StartWaitKey(1);
    DxDraw::DxSprite* cursor = view->GetWaitCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->GetParent(), &window);
    EXPECT_EQ(cursor->GetX(), 10 + 96);
    EXPECT_EQ(cursor->GetY(), 20 + 40);
    std::vector<int> shown;
    for (int i = 0; i < 28; ++i) {
        frames.Step();
        shown.push_back(CursorCell());
    }
    // 16 ms frames: the cell changes at 112 ms, then 112 ms after each change.
    std::vector<int> expected;
    for (int cell :
         {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 0}) {
        expected.push_back(cell);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(view->IsWaitingKey());
    frames.Hold(key::kMouseLeft, frames.frame + 1, frames.frame + 1);
    frames.Step();
    EXPECT_FALSE(view->IsWaitingKey());
    EXPECT_EQ(view->GetWaitResult(), 0x1000);
    EXPECT_FALSE(view->GetWaitCursor()->IsVisible());
    view->EndWaitKey();
    EXPECT_EQ(view->GetWaitCursor(), nullptr);
    EXPECT_EQ(window.Children().size(), 1u);
}

TEST_F(ClickWaitTest, WaitKeyEndsOnAKeyTheSoundOrTheAutoTime) {
    struct Case {
        const char* what;
        int key;   // held from frame `from` to `from + 1`; -1 none
        int from;  // frames after the wait starts
        int sound; // the frame the sound stops after the start; 0: no sound
        int autoMs;
        int result;
        int frames; // frames the wait takes
        int stops;  // times the sound was stopped
    };
    const Case cases[] = {
        {"left button", key::kMouseLeft, 5, 0, 0, 0x1000, 5, 0},
        {"Enter", key::kEnter, 3, 0, 0, 0x10, 3, 0},
        {"Escape stops the voice", key::kEscape, 4, 20, 0, 0x20, 4, 1},
        {"the voice ends", -1, 0, 8, 0, 0, 8, 0},
        {"right button is no click", key::kMouseRight, 2, 9, 0, 0, 9, 0},
        // Holding Ctrl with an auto time ends the wait when that time has passed, once Ctrl
        // is the skip key (a quarter of a second after it went down).
        {"auto with Ctrl", key::kLeftCtrl, 1, 0, 200, 0x10000, 17, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int start = frames.frame;
        if (c.key >= 0) {
            frames.Hold(c.key, start + c.from,
                        c.key == key::kLeftCtrl ? 1 << 30 : start + c.from + 1);
        } else {
            frames.script = nullptr;
        }
        view->SetAutoWait(c.autoMs);
        std::shared_ptr<FrameSound> sound;
        if (c.sound) {
            sound = std::make_shared<FrameSound>(frames, start + c.sound);
        }
        EXPECT_EQ(view->WaitKey(0, sound), c.result);
        EXPECT_EQ(frames.frame - start, c.frames);
        if (sound) {
            EXPECT_EQ(sound->stops, c.stops);
        }
        EXPECT_EQ(view->GetWaitCursor(), nullptr);
        frames.script = nullptr;
        frames.platform.input = RawInput{};
        frames.Step(3); // every key let go
    }
}

TEST_F(ClickWaitTest, AutoTimeNeedsASkipKeyAndCursorNeedsTheImage) {
    view->SetAutoWait(100);
    MessageEnvironment::SetSystemImage(nullptr, {});
    view->StartWaitKey(0);
    EXPECT_EQ(view->GetWaitCursor(), nullptr);
    frames.Step(30);
    EXPECT_TRUE(view->IsWaitingKey());
    // A frame step that runs no task levels still ends the wait.
    frames.runLevels = false;
    frames.Hold(key::kEnter, frames.frame + 2, frames.frame + 2);
    EXPECT_EQ(view->WaitKey(0), 0x10);
}

TEST_F(ClickWaitTest, DestroyingTheViewFreesItsWait) {
    view->StartWaitKey(1);
    ASSERT_NE(view->GetWaitCursor(), nullptr);
    view->Destroy();
    EXPECT_TRUE(window.Children().empty());
    frames.Step(3);
    // Every record of the pool is free again.
    std::vector<ActTask*> made;
    for (int i = 0; i < kActRecords - kActLevels; ++i) {
        made.push_back(MakeAct(nullptr, nullptr));
    }
    EXPECT_THROW(MakeAct(nullptr, nullptr), ExceptionHandleT);
    for (ActTask* t : made) {
        FreeAct(t);
    }
}

} // namespace
} // namespace velmor::TextScript
