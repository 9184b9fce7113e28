// Dialogs of the SDL backend driven with the mouse, as a player drives them.
#include "SdlTestWindow.h"

#include "platform/DialogModel.h"
#include "platform/sdl/SdlKeyMap.h"
#include "platform/sdl/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace velmor::sdltest {
namespace {

using Ev = SyntheticEvents;

class ChoiceDialog : public DialogModel {
public:
    void OnOpen() override {
        caption = u"ドライバの選択";
        DialogControl& combo = Add({});
        combo.kind = DialogControl::Kind::Combo;
        combo.id = 1000;
        combo.items = {u"direct3d", u"opengl", u"software"};
        combo.value = 2;
        AddOkButton(*this);
    }
    void OnCommand(int id) override { End(id == kDialogOk ? Control(1000)->value : -1); }
};

using DialogViewTest = SdlDialogTest;

// A click: down in one frame (at the middle of what `find` gives), up in the next, as
// a hand would.
// ImGui places a window that sizes itself only after its first frame, so the press
// waits until the control has stood still for a frame.
struct Click {
    int x = 0, y = 0;
    std::function<bool()> Down(std::function<const DrawnControl*()> find) {
        return [this, find] {
            const DrawnControl* c = find();
            if (!c) {
                return false;
            }
            int cx = static_cast<int>((c->left + c->right) / 2);
            int cy = static_cast<int>((c->top + c->bottom) / 2);
            if (cx != x || cy != y) {
                x = cx, y = cy;
                return false;
            }
            Ev::Motion(x, y);
            Ev::Button(0, true, x, y);
            return true;
        };
    }
    std::function<bool()> Up() {
        return [this] {
            Ev::Button(0, false, x, y);
            return true;
        };
    }
};

TEST_F(DialogViewTest, TheDropDownOpensWithTheMouseAndTakesTheClickedItem) {
    ChoiceDialog dialog;
    Click click;
    auto listShown = [this] { return Drawn(1000, 0) != nullptr; };
    auto listStillShown = [this] {
        EXPECT_NE(Drawn(1000, 0), nullptr) << "the list closed by itself";
        return true;
    };
    int result = Run(dialog, {
                                 click.Down([this] { return Drawn(1000); }),
                                 click.Up(),
                                 listShown,
                                 listStillShown,
                                 listStillShown,
                                 click.Down([this] { return Drawn(1000, 1); }),
                                 click.Up(),
                                 [this] { return Drawn(1000, 1) == nullptr; },
                                 click.Down([this] { return Drawn(kDialogOk); }),
                                 click.Up(),
                             });
    EXPECT_EQ(result, 1); // "opengl"
}

// The open list covers the check box under it: no stroke of the box's label shows through
// the list's empty right part.
TEST_F(DialogViewTest, TheOpenDropDownIsOpaque) {
    struct : ChoiceDialog {
        void OnOpen() override {
            ChoiceDialog::OnOpen();
            DialogControl& check = Add({});
            check.kind = DialogControl::Kind::Check;
            check.id = 1001;
            check.text = u"未読でスキップ等を止める未読でスキップ等を止める";
        }
    } dialog;
    Click click;
    auto listIsPlain = [this] {
        const DrawnControl* item = Drawn(1000, 1);
        if (!item) {
            return false;
        }
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(platform->ReadFrame(pixels, width, height));
        // Right of the item's text, inside the list's border: the list's own background alone.
        std::set<uint32_t> colours;
        for (int y = static_cast<int>(item->top) + 1; y < static_cast<int>(item->bottom) - 1; ++y) {
            for (int x = static_cast<int>(item->left + (item->right - item->left) / 2);
                 x < static_cast<int>(item->right) - 3; ++x) {
                colours.insert(pixels[static_cast<size_t>(y * width + x)] & 0xFFFFFF);
            }
        }
        EXPECT_EQ(colours.size(), 1u) << "the check box shows through the list";
        return true;
    };
    // The frame read back is the one drawn before the step's.
    auto listShown = [this] { return Drawn(1000, 1) != nullptr; };
    Run(dialog, {click.Down([this] { return Drawn(1000); }), click.Up(), listShown, listIsPlain,
                 [] {
                     Ev::Stroke(ScancodeFromName("Escape"));
                     return true;
                 },
                 [] {
                     Ev::Stroke(ScancodeFromName("Escape"));
                     return true;
                 }});
}

// Captions with columns stand in one row above the list box, each over its column.
TEST_F(DialogViewTest, ColumnHeadersStandAboveTheirColumns) {
    DialogModel dialog;
    const char16_t* headers[] = {u"スロット", u"更新日時", u"コメント"};
    const int columns[] = {0, 4, 24};
    for (int i = 0; i < 3; ++i) {
        DialogControl& header = dialog.Add({});
        header.id = -1;
        header.text = headers[i];
        header.column = columns[i];
    }
    DialogControl& list = dialog.Add({});
    list.kind = DialogControl::Kind::List;
    list.id = 1021;
    list.items = {u">01 2026/12/17 21:05:09 comment                        "};
    std::vector<DrawnControl> drawn;
    Run(dialog, {[this, &drawn] {
                     drawn = platform->TopDialog()->Drawn();
                     return drawn.size() == 4;
                 },
                 [] {
                     Ev::Stroke(ScancodeFromName("Escape"));
                     return true;
                 }});
    ASSERT_EQ(drawn.size(), 4u);
    const DrawnControl& box = drawn[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[size_t(i)].top, drawn[0].top);
        EXPECT_LE(drawn[size_t(i)].bottom, box.top);
        if (i > 0) {
            EXPECT_GT(drawn[size_t(i)].left, drawn[size_t(i) - 1].right);
        }
    }
    EXPECT_GT(drawn[0].left, box.left); // past the box's padding, over the lines' start
    // The comment column starts a third of the way into the line's 56 characters.
    const float character = (box.right - box.left) / 56;
    EXPECT_NEAR(drawn[2].left - drawn[0].left, 24 * character, 2 * character);
}

TEST_F(DialogViewTest, RadiosAskedForTheRowBeforeStandSideBySideAndTheNextControlBelow) {
    DialogModel dialog;
    for (int i = 0; i < 3; ++i) {
        DialogControl& size = dialog.Add({});
        size.kind = DialogControl::Kind::Radio;
        size.id = 1048 + i;
        size.group = 3;
        size.text = i == 0 ? u"100%" : i == 1 ? u"125%" : u"150%";
        size.sameRow = i > 0;
    }
    DialogControl& check = dialog.Add({});
    check.kind = DialogControl::Kind::Check;
    check.id = 1043;
    check.text = u"未読でスキップ等を止める";
    std::vector<DrawnControl> drawn;
    Run(dialog, {[this, &drawn] {
                     drawn = platform->TopDialog()->Drawn();
                     return drawn.size() == 4;
                 },
                 [] {
                     Ev::Stroke(ScancodeFromName("Escape"));
                     return true;
                 }});
    ASSERT_EQ(drawn.size(), 4u);
    for (int i = 1; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[size_t(i)].top, drawn[0].top);
        EXPECT_GT(drawn[size_t(i)].left, drawn[size_t(i) - 1].right);
    }
    EXPECT_GE(drawn[3].top, drawn[0].bottom);
}

// A vertical slider over 0..255 (a trackbar's minimum at the top) and a horizontal one,
// each counting the changes it was told of.
class SliderDialog : public DialogModel {
public:
    static constexpr int kVertical = 1032;
    static constexpr int kHorizontal = 1052;
    void OnOpen() override {
        caption = u"サウンド設定";
        DialogControl vertical;
        vertical.kind = DialogControl::Kind::Slider;
        vertical.id = kVertical;
        vertical.text = u"R";
        vertical.max = 255;
        vertical.value = 100;
        vertical.pageStep = 16;
        vertical.vertical = true;
        Add(vertical);
        DialogControl horizontal = vertical;
        horizontal.id = kHorizontal;
        horizontal.max = 100;
        horizontal.value = 50;
        horizontal.pageStep = 10;
        horizontal.vertical = false;
        Add(horizontal);
        AddOkButton(*this);
    }
    void OnChange(int id) override { changes.push_back({id, Control(id)->value}); }
    std::vector<std::pair<int, int>> changes;
};

// Points at a control's middle, or at `dy` from its top, and waits for it to stand still.
std::function<bool()> PointAt(std::function<const DrawnControl*()> find, float dy = -1) {
    return [find, dy, x = 0, y = 0]() mutable {
        const DrawnControl* c = find();
        if (!c) {
            return false;
        }
        int cx = static_cast<int>((c->left + c->right) / 2);
        int cy = static_cast<int>(dy < 0 ? (c->top + c->bottom) / 2 : c->top + dy);
        if (cx != x || cy != y) {
            x = cx, y = cy;
            return false;
        }
        Ev::Motion(x, y);
        return true;
    };
}

// A key pressed and released within one frame, as a fast typist or an input tool does.
std::function<bool()> Stroke(const char* key) {
    int scancode = ScancodeFromName(key);
    return [scancode] {
        Ev::Stroke(scancode);
        return true;
    };
}

TEST_F(DialogViewTest, ASliderUnderThePointerTakesHomeEndThePageKeysAndTheWheel) {
    SliderDialog dialog;
    using C = SliderDialog;
    auto value = [&dialog](int id, int expected) {
        return [&dialog, id, expected] {
            EXPECT_EQ(dialog.Control(id)->value, expected);
            return true;
        };
    };
    auto wheel = [](int notches) {
        return [notches] {
            Ev::Wheel(notches);
            return true;
        };
    };
    std::vector<std::function<bool()>> steps{PointAt([this] { return Drawn(C::kVertical); })};
    for (const char* key : {"End", "Home", "PageDown"}) {
        steps.push_back(Stroke(key));
    }
    steps.push_back(value(C::kVertical, 16));
    steps.push_back(wheel(1)); // up: towards the top, the minimum
    steps.push_back(value(C::kVertical, 15));
    steps.push_back(PointAt([this] { return Drawn(C::kHorizontal); }));
    steps.push_back(Stroke("PageUp"));
    steps.push_back(value(C::kHorizontal, 40));
    Click click;
    steps.push_back(click.Down([this] { return Drawn(kDialogOk); }));
    steps.push_back(click.Up());
    EXPECT_EQ(Run(dialog, steps), kDialogOk);
    EXPECT_EQ(dialog.changes, (std::vector<std::pair<int, int>>{{C::kVertical, 255},
                                                                {C::kVertical, 0},
                                                                {C::kVertical, 16},
                                                                {C::kVertical, 15},
                                                                {C::kHorizontal, 40}}));
}

// The keyboard alone: Tab makes the horizontal slider (the first that shows its number) a
// number field, Return takes the typed number and leaves the dialog open, then the focused
// slider steps by 1 with the arrow keys and by its page with the page keys, and Escape
// cancels the dialog. Every key is tapped within one frame; Right is tapped in two frames
// running, so the second tap comes while ImGui still sees the first.
TEST_F(DialogViewTest, AFocusedSliderTakesTheKeysAndReturnConfirmsItsNumberField) {
    SliderDialog dialog;
    using C = SliderDialog;
    auto type = [](const char* text) {
        return [text] {
            Ev::Text(text);
            return true;
        };
    };
    auto wait = [] { return true; };
    int result = Run(dialog, {wait, Stroke("Tab"), wait, type("20"), Stroke("Return"), wait,
                              Stroke("Right"), Stroke("Right"), wait, Stroke("Left"),
                              Stroke("PageDown"), Stroke("Down"), wait, Stroke("Escape")});
    EXPECT_EQ(result, kDialogCancel);
    EXPECT_EQ(dialog.changes, (std::vector<std::pair<int, int>>{{C::kHorizontal, 20},
                                                                {C::kHorizontal, 21},
                                                                {C::kHorizontal, 22},
                                                                {C::kHorizontal, 21},
                                                                {C::kHorizontal, 31},
                                                                {C::kHorizontal, 32}}));
}

// Keys tapped within one frame reach the focused edit box as keys held longer do.
TEST_F(DialogViewTest, KeysTappedWithinOneFrameReachTheEditBox) {
    struct EditDialog : DialogModel {
        void OnFocus(int, bool on) override { focused = on; }
        bool focused = false;
    } dialog;
    DialogControl& edit = dialog.Add({});
    edit.kind = DialogControl::Kind::Edit;
    edit.id = 10;
    Click click;
    auto type = [](const char* text) {
        return [text] {
            Ev::Text(text);
            return true;
        };
    };
    int result = Run(dialog, {click.Down([this] { return Drawn(10); }), click.Up(),
                              [&dialog] { return dialog.focused; }, type("abc"),
                              Stroke("Backspace"), Stroke("Home"), type("x"), Stroke("Return")});
    EXPECT_EQ(result, kDialogOk);
    EXPECT_EQ(dialog.Control(10)->text, u"xab");
}

// A focused key field takes the next key pressed, Enter and Escape too, as its value; Tab
// and the cursor keys never are one, Down moves the focus on, and then Escape cancels.
TEST_F(DialogViewTest, AFocusedKeyFieldTakesTheKeysPressedButTheCursorKeysMoveOn) {
    struct KeyDialog : DialogModel {
        void OnChange(int id) override { keys.push_back(Control(id)->text); }
        std::vector<std::u16string> keys;
    } dialog;
    DialogControl& field = dialog.Add({});
    field.kind = DialogControl::Kind::Key;
    field.id = 20;
    AddOkButton(dialog);
    Click click;
    auto wait = [] { return true; };
    int result = Run(dialog, {click.Down([this] { return Drawn(20); }), click.Up(), wait,
                              Stroke("S"), wait, Stroke("Return"), wait, Stroke("Escape"), wait,
                              Stroke("Tab"), wait, Stroke("Down"), wait, wait, Stroke("Escape")});
    EXPECT_EQ(result, kDialogCancel);
    EXPECT_EQ(dialog.keys, (std::vector<std::u16string>{u"S", u"Enter", u"Escape"}));
    EXPECT_EQ(dialog.Control(20)->value, key::kEscape);
}

TEST_F(DialogViewTest, AVerticalSliderHasItsMinimumAtTheTop) {
    SliderDialog dialog;
    Click top, ok;
    auto nearTop = [this] {
        const DrawnControl* c = Drawn(SliderDialog::kVertical);
        static DrawnControl at;
        if (!c) {
            return c;
        }
        at = *c;
        at.bottom = at.top + 4; // the click lands at the middle of this strip
        return static_cast<const DrawnControl*>(&at);
    };
    int result = Run(dialog, {top.Down(nearTop), top.Up(),
                              ok.Down([this] { return Drawn(kDialogOk); }), ok.Up()});
    EXPECT_EQ(result, kDialogOk);
    ASSERT_FALSE(dialog.changes.empty());
    EXPECT_LT(dialog.changes.back().second, 16);
}

} // namespace
} // namespace velmor::sdltest
