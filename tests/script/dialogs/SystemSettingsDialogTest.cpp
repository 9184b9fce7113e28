// Dialog 113: what it shows of the copy it works on, its colour sliders and "Default",
// the font list's fall-back, and what OK and cancel leave in the settings and the
// message window.
#include "script/dialogs/SystemSettingsDialog.h"
#include "../ScriptTestSupport.h"
#include "DialogTestPlatform.h"
#include "script/story/GameScreen.h"
#include "script/story/MessageWindow.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

using D = SystemSettingsDialog;
// The colour sliders' ids follow kRed, so green and blue are the next two.
constexpr int kGreen = D::kRed + 1;
constexpr int kBlue = D::kRed + 2;

// Each field differs from its neighbours so every control's mapping shows. baseColor holds red,
// green, blue and opacity.
SETTINGS Sample() {
    SETTINGS s;
    s.fullScreen = 0;
    s.displaySpeed = 1;
    s.textSkip1 = 0;
    s.textSkip2 = 1;
    s.stepBackAsk = 0;
    s.wheelStepBack = 1;
    s.baseColor = {10, 20, 30, 40};
    s.fontName = u"IPAGothic";
    return s;
}

// Index 2 is the face the dialog falls back to.
const std::vector<std::u16string> kFonts{u"IPAMincho", u"IPAGothic", u"ＭＳ 明朝"};

// The sliders are inverted: each shows 255 minus its value, so 10, 20, 30 and 40 read 245, 235,
// 225 and 215. The sample packs red, green and blue as 0xRRGGBB (0x0A, 0x14, 0x1E) without
// opacity. fontName's index in the list is 1.
TEST(SystemSettingsDialogTest, OpensOnTheCopyWithEachSliderAt255MinusItsValue) {
    D dialog(Sample(), kFonts);
    dialog.OnOpen();
    EXPECT_EQ(dialog.Control(D::kWindow)->value, 1);
    EXPECT_EQ(dialog.Control(D::kFullScreen)->value, 0);
    EXPECT_EQ(dialog.Control(D::kFast)->value, 1);
    EXPECT_EQ(dialog.Control(D::kNormal)->value, 0);
    EXPECT_EQ(dialog.Control(D::kStopAtUnread)->value, 0);
    EXPECT_EQ(dialog.Control(D::kStopAtChoice)->value, 1);
    EXPECT_EQ(dialog.Control(D::kAskStepBack)->value, 0);
    EXPECT_EQ(dialog.Control(D::kWheelStepBack)->value, 1);
    EXPECT_EQ(dialog.Control(D::kRed)->value, 245);
    EXPECT_EQ(dialog.Control(kGreen)->value, 235);
    EXPECT_EQ(dialog.Control(kBlue)->value, 225);
    EXPECT_EQ(dialog.Control(D::kOpacity)->value, 215);
    EXPECT_EQ(dialog.Control(D::kSample)->value, 0x0A141E);
    EXPECT_EQ(dialog.Control(D::kFont)->items, kFonts);
    EXPECT_EQ(dialog.Control(D::kFont)->value, 1);
    for (int id = D::kRed; id <= D::kOpacity; ++id) {
        const DialogControl& slider = *dialog.Control(id);
        EXPECT_TRUE(slider.vertical);
        EXPECT_EQ(slider.min, 0);
        EXPECT_EQ(slider.max, 255);
    }
}

// Moves are in colour terms: LineUp adds 1 and PageUp 16, both capped at 255; LineDown and
// PageDown subtract and stop at 0; Top gives 255 and Bottom 0. The slider then reads 255 minus the
// colour, and green is the sample's middle byte.
TEST(SystemSettingsDialogTest, TheColourSlidersStepByOneAndPageBySixteenWithinTheRange) {
    const struct {
        uint8_t from;
        SliderMove move;
        uint8_t to;
    } cases[] = {
        {100, SliderMove::LineUp, 101},  {255, SliderMove::LineUp, 255},
        {100, SliderMove::LineDown, 99}, {0, SliderMove::LineDown, 0},
        {100, SliderMove::PageUp, 116},  {250, SliderMove::PageUp, 255},
        {100, SliderMove::PageDown, 84}, {10, SliderMove::PageDown, 0},
        {100, SliderMove::Top, 255},     {100, SliderMove::Bottom, 0},
    };
    for (const auto& c : cases) {
        SETTINGS s = Sample();
        // Only green changes, so red 0x0A and blue 0x1E stay fixed in the expected sample.
        s.baseColor[1] = c.from;
        D dialog(s, kFonts);
        dialog.OnOpen();
        MoveSlider(dialog, kGreen, c.move);
        SCOPED_TRACE(testing::Message() << int(c.from) << " move " << int(c.move));
        EXPECT_EQ(dialog.Copy().baseColor[1], c.to);
        EXPECT_EQ(dialog.Control(kGreen)->value, 255 - c.to);
        EXPECT_EQ(dialog.Control(D::kSample)->value, 0x0A001E | (c.to << 8));
    }
}

// Setting a slider directly stores 255 minus its value: opacity 0 gives 255, and red 55 gives 200
// (0xC8).
TEST(SystemSettingsDialogTest, DraggingTheOpacitySliderToTheTopGives255AndToTheBottom0) {
    D dialog(Sample(), kFonts);
    dialog.OnOpen();
    test::SetValue(dialog, D::kOpacity, 0);
    EXPECT_EQ(dialog.Copy().baseColor[3], 255);
    test::SetValue(dialog, D::kOpacity, 255);
    EXPECT_EQ(dialog.Copy().baseColor[3], 0);
    test::SetValue(dialog, D::kRed, 55);
    EXPECT_EQ(dialog.Copy().baseColor[0], 200);
    EXPECT_EQ(dialog.Control(D::kSample)->value, 0xC8141E);
}

// Default puts {32, 32, 240, 160} in the copy and moves each slider to 255 minus it (223, 15, 95)
// without closing the dialog.
TEST(SystemSettingsDialogTest, DefaultSetsTheDeepBlueAndMovesTheSliders) {
    D dialog(Sample(), kFonts);
    dialog.OnOpen();
    dialog.OnCommand(D::kDefault);
    EXPECT_EQ(dialog.Copy().baseColor, (std::array<uint8_t, 4>{32, 32, 240, 160}));
    EXPECT_EQ(dialog.Control(D::kRed)->value, 223);
    EXPECT_EQ(dialog.Control(kBlue)->value, 15);
    EXPECT_EQ(dialog.Control(D::kOpacity)->value, 95);
    EXPECT_EQ(dialog.Control(D::kSample)->value, 0x2020F0);
    EXPECT_FALSE(dialog.Ended());
}

// A face that is not listed selects the fall-back face's index. If that face is also missing,
// nothing is selected, and OK then stores the fall-back name.
TEST(SystemSettingsDialogTest, AFaceNotInTheListFallsBackToMinchoAndNoSelectionStoresIt) {
    SETTINGS s = Sample();
    s.fontName = u"Missing Face";
    {
        D dialog(s, kFonts);
        dialog.OnOpen();
        EXPECT_EQ(dialog.Control(D::kFont)->value, 2);
    }
    D dialog(s, {u"IPAMincho", u"IPAGothic"}); // the fall-back face is not installed
    dialog.OnOpen();
    EXPECT_EQ(dialog.Control(D::kFont)->value, -1);
    dialog.OnCommand(kDialogOk);
    EXPECT_EQ(dialog.Copy().fontName, u"ＭＳ 明朝");
    EXPECT_EQ(dialog.Result(), kDialogOk);
}

// The stored fall-back name is shown selected on IPAMincho. OK keeps the stored name unless
// another entry is picked.
TEST(SystemSettingsDialogTest, AWindowsFaceShowsAsTheFaceInUseAndKeepsItsNameUnlessChanged) {
    SETTINGS s = Sample();
    s.fontName = u"ＭＳ 明朝"; // the default, which the text is set in with IPAMincho
    const std::vector<std::u16string> installed = {u"IPAGothic", u"IPAMincho"};
    D unchanged(s, installed);
    unchanged.OnOpen();
    EXPECT_EQ(unchanged.Control(D::kFont)->value, 1);
    unchanged.OnCommand(kDialogOk);
    EXPECT_EQ(unchanged.Copy().fontName, u"ＭＳ 明朝");
    D changed(s, installed);
    changed.OnOpen();
    test::SetValue(changed, D::kFont, 0);
    changed.OnCommand(kDialogOk);
    EXPECT_EQ(changed.Copy().fontName, u"IPAGothic");
}

// OK copies each radio and check into the copy: kNormal gives displaySpeed 0, and the two stop
// checks fill textSkip1 and textSkip2.
TEST(SystemSettingsDialogTest, OkReadsTheRadiosChecksAndFont) {
    D dialog(Sample(), kFonts);
    dialog.OnOpen();
    test::SetValue(dialog, D::kFullScreen, 1);
    test::SetValue(dialog, D::kNormal, 1);
    test::SetValue(dialog, D::kStopAtUnread, 1);
    test::SetValue(dialog, D::kStopAtChoice, 0);
    test::SetValue(dialog, D::kAskStepBack, 1);
    test::SetValue(dialog, D::kWheelStepBack, 0);
    test::SetValue(dialog, D::kFont, 0);
    dialog.OnCommand(kDialogOk);
    ASSERT_TRUE(dialog.Ended());
    const SETTINGS& copy = dialog.Copy();
    EXPECT_EQ(copy.fullScreen, 1);
    EXPECT_EQ(copy.displaySpeed, 0);
    EXPECT_EQ(copy.textSkip1, 1);
    EXPECT_EQ(copy.textSkip2, 0);
    EXPECT_EQ(copy.stepBackAsk, 1);
    EXPECT_EQ(copy.wheelStepBack, 0);
    EXPECT_EQ(copy.fontName, u"IPAMincho");
}

// A size of 125 selects the middle radio (kTextSize + 1); the first and third radios are labelled
// 100% and 150%.
TEST(SystemSettingsDialogTest, TheTextSizeRadiosShowTheCopysSizeAndOkTakesTheOneChosen) {
    SETTINGS sample = Sample();
    sample.textSize = 125;
    D dialog(sample, kFonts);
    dialog.OnOpen();
    EXPECT_EQ(dialog.Control(D::kTextSize)->text, u"100%");
    EXPECT_EQ(dialog.Control(D::kTextSize + 2)->text, u"150%");
    EXPECT_EQ(dialog.Control(D::kTextSize)->value, 0);
    EXPECT_EQ(dialog.Control(D::kTextSize + 1)->value, 1);
    EXPECT_EQ(dialog.Control(D::kTextSize + 2)->value, 0);
    // The radios are a group of their own: choosing a size leaves the screen mode alone.
    test::SetValue(dialog, D::kTextSize + 2, 1);
    EXPECT_EQ(dialog.Control(D::kWindow)->value, 1);
    dialog.OnCommand(kDialogOk);
    EXPECT_EQ(dialog.Copy().textSize, 150);
}

class SystemSettingsRunTest : public ::testing::Test {
protected:
    SystemSettingsRunTest() {
        // Only the SETTINGS part of the global record comes from Sample. skipFrame lies outside it
        // and must survive OK, and the destructor resets the whole record.
        static_cast<SETTINGS&>(GetSettings()) = Sample();
        GetSettings().skipFrame = 4;
    }
    ~SystemSettingsRunTest() override { GetSettings() = SettingsRecord{}; }
    test::ScopedDialogPlatform p;
    GameSession session;
};

// Default and the screen-mode change reach only the copy, so cancel leaves the settings and the
// change flags as they were. The platform records the caption of each dialog it opens.
TEST_F(SystemSettingsRunTest, CancelChangesNothingEvenAfterDefault) {
    p.platform.play = [](DialogModel& d) {
        d.OnCommand(D::kDefault);
        test::SetValue(d, D::kFullScreen, 1);
        d.OnCommand(kDialogCancel);
    };
    const SettingsRecord before = GetSettings();
    EXPECT_FALSE(OpenSystemSettings(session, kFonts, false));
    EXPECT_EQ(GetSettings(), before);
    EXPECT_EQ(session.records.settingsChanged, 0u);
    EXPECT_EQ(p.platform.opened, std::vector<std::u16string>{u"システム設定"});
}

// OK writes the copy back, keeping fields outside it, and sets change flags for what the message
// window must redo.
TEST_F(SystemSettingsRunTest, OkTakesTheCopyOverAndFlagsWhatTheMessageWindowMustRedo) {
    p.platform.play = [](DialogModel& d) {
        test::SetValue(d, D::kNormal, 1);
        test::SetValue(d, D::kStopAtUnread, 1);
        test::SetValue(d, D::kStopAtChoice, 0);
        test::SetValue(d, D::kFont, 0);
        d.OnCommand(D::kDefault);
        d.OnCommand(kDialogOk);
    };
    EXPECT_FALSE(OpenSystemSettings(session, kFonts, false));
    const SettingsRecord& s = GetSettings();
    EXPECT_EQ(s.displaySpeed, 0);
    EXPECT_EQ(s.textSkip1, 1);
    EXPECT_EQ(s.textSkip2, 0);
    EXPECT_EQ(s.fontName, u"IPAMincho");
    EXPECT_EQ(s.baseColor, D::kDefaultColour);
    EXPECT_EQ(s.skipFrame, 4); // beyond the dialog's record
    EXPECT_EQ(session.records.settingsChanged, 0x2u | 0x4u | 0x8u | 0x10u);
}

// A text size change alone sets kFontChanged and no other flag.
TEST_F(SystemSettingsRunTest, ANewTextSizeIsAFontChangeForTheMessageWindow) {
    p.platform.play = [](DialogModel& d) {
        test::SetValue(d, D::kTextSize + 2, 1);
        d.OnCommand(kDialogOk);
    };
    EXPECT_FALSE(OpenSystemSettings(session, kFonts, false));
    EXPECT_EQ(GetSettings().textSize, 150);
    EXPECT_EQ(session.records.settingsChanged, uint32_t(GameRecords::kFontChanged));
}

// The third argument gives the display's current mode. The call returns true only when OK picks a
// mode other than the display's, and an untouched OK records the display's mode.
TEST_F(SystemSettingsRunTest, OnlyAnotherScreenModeThanTheDisplaysAsksToSwitch) {
    p.platform.play = [](DialogModel& d) { d.OnCommand(kDialogOk); };
    // The record says window, Alt+Enter made it full screen: an unchanged OK keeps it.
    EXPECT_FALSE(OpenSystemSettings(session, kFonts, true));
    EXPECT_EQ(GetSettings().fullScreen, 1);
    EXPECT_EQ(session.records.settingsChanged, 0u);
    p.platform.play = [](DialogModel& d) {
        test::SetValue(d, D::kWindow, 1);
        d.OnCommand(kDialogOk);
    };
    EXPECT_TRUE(OpenSystemSettings(session, kFonts, true));
    EXPECT_EQ(GetSettings().fullScreen, 0);
}

// TakeSystemSettings writes a copy straight into the settings, and the message panel's level
// follows the new opacity at once.
TEST(SystemSettingsWindowTest, ANewColourShowsOnTheMessageWindowAtOnce) {
    test::GameFixture game;
    GameScreen screen(game.session);
    DxDraw::DxSurfaceSprite32* panel = screen.Window().GetPanel();
    ASSERT_EQ(panel->Params().level, 160); // the settings file's default opacity
    SETTINGS copy = GetSettings();
    copy.baseColor = {1, 2, 3, 77};
    EXPECT_FALSE(TakeSystemSettings(game.session, copy, false));
    EXPECT_EQ(panel->Params().level, 77);
    EXPECT_EQ(GetSettings().baseColor, copy.baseColor);
}

} // namespace
} // namespace velmor
