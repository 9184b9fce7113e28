#include "SdlTestWindow.h"

#include "platform/DialogModel.h"
#include "platform/sdl/SdlKeyMap.h"
#include "platform/sdl/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace velmor::sdltest {
namespace {

using Ev = SyntheticEvents;

// An 800 × 600 picture of one colour, in the back buffer's B, G, R, T bytes.
std::vector<uint8_t> Picture(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> pixels(800 * 600 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = b, pixels[i + 1] = g, pixels[i + 2] = r, pixels[i + 3] = 0;
    }
    return pixels;
}

class SdlPlatformTest : public SdlWindowTest {
protected:
    uint32_t Pixel(int x, int y) {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(platform->ReadFrame(pixels, width, height));
        if (x < 0 || y < 0 || x >= width || y >= height) {
            ADD_FAILURE() << x << "," << y << " lies outside " << width << "x" << height;
            return 0;
        }
        return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
    }

    const DrawnMenuItem* Drawn(const std::string& label) {
        for (const DrawnMenuItem& item : platform->MenuBar().Drawn()) {
            if (item.label == label) {
                return &item;
            }
        }
        return nullptr;
    }

    // A left click in the middle of a drawn item, over two frames as a hand would.
    void Click(const DrawnMenuItem& item) {
        int x = static_cast<int>((item.left + item.right) / 2);
        int y = static_cast<int>((item.top + item.bottom) / 2);
        Ev::Motion(x, y);
        Ev::Button(0, true, x, y);
        Frames(1);
        Ev::Button(0, false, x, y);
        Frames(3);
    }

    int bar() { return platform->MenuBarHeight(); }
};

TEST_F(SdlPlatformTest, PresentedPictureLiesBelowTheMenuBarAndOnlyTheDirtyRectangleChanges) {
    ASSERT_GT(bar(), 10);
    std::vector<uint8_t> blue = Picture(0x20, 0x40, 0xC0);
    platform->UploadFrame(blue.data(), 800 * 4, RECT{0, 0, 800, 600});
    Frames(1);
    EXPECT_EQ(Pixel(0, bar()), 0x2040C0u);
    EXPECT_EQ(Pixel(799, bar() + 599), 0x2040C0u);
    EXPECT_NE(Pixel(400, bar() / 2), 0x2040C0u); // the bar is drawn over no picture
    EXPECT_NE(Pixel(0, bar() - 1), 0x2040C0u);

    std::vector<uint8_t> red = Picture(0xE0, 0x10, 0x10);
    platform->UploadFrame(red.data(), 800 * 4, RECT{100, 50, 120, 60});
    Frames(1);
    EXPECT_EQ(Pixel(100, bar() + 50), 0xE01010u);
    EXPECT_EQ(Pixel(119, bar() + 59), 0xE01010u);
    EXPECT_EQ(Pixel(120, bar() + 59), 0x2040C0u);
    EXPECT_EQ(Pixel(100, bar() + 60), 0x2040C0u);
    EXPECT_EQ(Pixel(99, bar() + 50), 0x2040C0u);

    // A rectangle reaching past the picture is cut to it, not read beyond the buffer;
    // one wholly beside or below it copies nothing.
    platform->UploadFrame(red.data(), 800 * 4, RECT{790, 590, 900, 700});
    platform->UploadFrame(red.data(), 800 * 4, RECT{850, 0, 900, 600});
    platform->UploadFrame(red.data(), 800 * 4, RECT{0, 650, 800, 700});
    Frames(1);
    EXPECT_EQ(Pixel(799, bar() + 599), 0xE01010u);
    EXPECT_EQ(Pixel(789, bar() + 599), 0x2040C0u);
    EXPECT_EQ(Pixel(799, bar() + 589), 0x2040C0u);
}

TEST_F(SdlPlatformTest, MenuBarShowsGreyingAndChecksAndSendsTheChosenCommand) {
    menu.Enable(40003, false);
    menu.CheckRadio(40004, 40006, 40005);
    Frames(2);
    ASSERT_TRUE(Drawn("システム"));
    EXPECT_FALSE(Drawn("通常")) << "no menu is open yet";

    Click(*Drawn("シナリオ"));
    ASSERT_TRUE(Drawn("タイトルに戻る(X)"));
    EXPECT_FALSE(Drawn("タイトルに戻る(X)")->enabled);
    EXPECT_TRUE(Drawn("ロードする(L)")->enabled);
    Click(*Drawn("タイトルに戻る(X)"));
    EXPECT_TRUE(Commands().empty()) << "a greyed item sends nothing";

    menu.SetText(40011, u"再生メニュー(&R)");
    Frames(2);
    ASSERT_TRUE(Drawn("再生メニュー(R)")) << "renaming shows at once";
    Click(*Drawn("再生メニュー(R)"));
    EXPECT_EQ(Commands(), std::vector<int>{40011});
    EXPECT_FALSE(platform->MenuBar().MenuOpen());

    Click(*Drawn("システム"));
    Click(*Drawn("描画速度"));
    ASSERT_TRUE(Drawn("２倍速"));
    EXPECT_TRUE(Drawn("２倍速")->checked);
    EXPECT_FALSE(Drawn("通常")->checked);
    Click(*Drawn("４倍速"));
    EXPECT_EQ(Commands(), std::vector<int>{40006});
}

TEST_F(SdlPlatformTest, KeysReachTheGameAsDeviceNumbers) {
    int enter = ScancodeFromName("Return"), up = ScancodeFromName("Up");
    Ev::Key(enter, true);
    Ev::Key(up, true);
    Frames(1);
    RawInput in = Input();
    EXPECT_TRUE(in.down[key::kEnter]);
    EXPECT_TRUE(in.down[key::kUp]);
    EXPECT_EQ(std::count(in.down.begin(), in.down.end(), true), 2);
    Ev::Key(enter, false);
    Frames(1);
    in = Input();
    EXPECT_FALSE(in.down[key::kEnter]);
    EXPECT_TRUE(in.down[key::kUp]);

    // Losing the focus lets every key go and tells the game; so does getting it back.
    Ev::WindowEvent(Ev::Window::FocusLost);
    Frames(1);
    EXPECT_FALSE(platform->IsActive());
    EXPECT_FALSE(Input().down[key::kUp]);
    Ev::WindowEvent(Ev::Window::FocusGained);
    Frames(1);
    EXPECT_TRUE(platform->IsActive());
    std::vector<int32_t> activations;
    for (const WindowMessage& m : Messages()) {
        if (m.kind == WindowMessage::Kind::Activate) {
            activations.push_back(m.value);
        }
    }
    EXPECT_EQ(activations, (std::vector<int32_t>{0, 1}));
}

TEST_F(SdlPlatformTest, MouseButtonsCountOnlyOnThePictureAndThePointerMayLieOutside) {
    Ev::Motion(100, bar() + 50);
    Ev::Button(0, true, 100, bar() + 50);
    Ev::Button(1, true, 100, bar() + 50);
    Frames(1);
    RawInput in = Input();
    EXPECT_EQ(in.mouseX, 100);
    EXPECT_EQ(in.mouseY, 50);
    EXPECT_TRUE(in.down[key::kMouseLeft]);
    EXPECT_TRUE(in.down[key::kMouseRight]);
    EXPECT_FALSE(in.down[key::kMouseMiddle]);

    // Released on the bar: the buttons still go up.
    Ev::Button(0, false, 300, 3);
    Ev::Button(1, false, 300, 3);
    Frames(1);
    in = Input();
    EXPECT_FALSE(in.down[key::kMouseLeft]);
    EXPECT_EQ(in.mouseY, 3 - bar());

    // Pressed on the bar: a click for the menu, not for the game.
    Ev::Button(2, true, 300, 3);
    Frames(1);
    EXPECT_FALSE(Input().down[key::kMouseMiddle]);
    Ev::Button(2, false, 300, 3);
    Frames(1);

    Ev::Motion(400, bar() + 300);
    Ev::Wheel(2);
    Ev::Wheel(-1);
    Frames(1);
    EXPECT_EQ(Input().wheel, 120);
    EXPECT_EQ(Input().wheel, 0) << "the wheel is counted once";
}

TEST_F(SdlPlatformTest, APressReleasedBeforeTheGameReadsIsStillSeenOnce) {
    // A tap on a touch pad or a tool's keystroke: down and up between two reads.
    const int enter = ScancodeFromName("Return");
    Ev::Motion(100, bar() + 50);
    Ev::Button(0, true, 100, bar() + 50);
    Ev::Button(0, false, 100, bar() + 50);
    Ev::Key(enter, true);
    Ev::Key(enter, false);
    Frames(1);
    RawInput in = Input();
    EXPECT_TRUE(in.down[key::kMouseLeft]);
    EXPECT_TRUE(in.down[key::kEnter]);
    Frames(1);
    in = Input();
    EXPECT_FALSE(in.down[key::kMouseLeft]) << "released at the next read";
    EXPECT_FALSE(in.down[key::kEnter]);

    // Held across a read, a release counts at once.
    Ev::Key(enter, true);
    Frames(1);
    EXPECT_TRUE(Input().down[key::kEnter]);
    Ev::Key(enter, false);
    Frames(1);
    EXPECT_FALSE(Input().down[key::kEnter]);
}

TEST_F(SdlPlatformTest, AcceleratorsAndTypedTextBecomeMessages) {
    Ev::Stroke(ScancodeFromName("Return"), keymod::kAlt);
    Ev::Stroke(ScancodeFromName("Z"), keymod::kCtrl);
    Ev::Stroke(ScancodeFromName("F10"));
    Ev::Stroke(ScancodeFromName("Z"), keymod::kCtrl | keymod::kShift);
    Frames(3);
    EXPECT_EQ(Commands(), (std::vector<int>{40001, 40012, 40002}));
    EXPECT_FALSE(platform->MenuBar().MenuOpen()) << "F10 opens no menu";
    for (const DrawnMenuItem& item : platform->MenuBar().Drawn()) {
        EXPECT_TRUE(item.title) << item.label << " is drawn: a menu is open";
    }

    Ev::Text("aあ😀");
    Frames(1);
    std::vector<int32_t> units;
    for (const WindowMessage& m : Messages()) {
        EXPECT_EQ(m.kind, WindowMessage::Kind::Character);
        units.push_back(m.value);
    }
    EXPECT_EQ(units, (std::vector<int32_t>{'a', 0x3042, 0xD83D, 0xDE00}));

    // Keys that type control characters send them; Alt+Enter stays the accelerator only.
    Ev::Stroke(ScancodeFromName("Backspace"));
    Ev::Stroke(ScancodeFromName("Return"));
    Ev::Stroke(ScancodeFromName("Return"), keymod::kAlt);
    Frames(1);
    std::vector<WindowMessage> messages = Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].value, '\b');
    EXPECT_EQ(messages[1].value, '\r');
    EXPECT_EQ(messages[2].kind, WindowMessage::Kind::Command);
}

// Alt tapped alone opens the bar's first menu for the keys, which then choose an item;
// Alt held for another key (Alt+Enter) opens nothing.
TEST_F(SdlPlatformTest, AltTappedAloneOpensTheMenuBarForTheKeys) {
    const int alt = ScancodeFromName("Left Alt");
    auto tap = [&](int scancode) {
        Ev::Key(scancode, true);
        Frames(1);
        Ev::Key(scancode, false);
        Frames(1);
    };
    Frames(2);
    Ev::Key(alt, true);
    Ev::Stroke(ScancodeFromName("Return"), keymod::kAlt);
    Ev::Key(alt, false);
    Frames(2);
    EXPECT_FALSE(platform->MenuBar().MenuOpen()) << "Alt went with Enter";
    EXPECT_EQ(Commands(), std::vector<int>{40001});

    tap(alt);
    Frames(1);
    ASSERT_TRUE(platform->MenuBar().MenuOpen());
    ASSERT_TRUE(Drawn("終了(X)")) << "the first menu is open";
    // The first item (the speed submenu) is lit; Down goes over the separator to the exit.
    tap(ScancodeFromName("Down"));
    tap(ScancodeFromName("Return"));
    Frames(1);
    EXPECT_EQ(Commands(), std::vector<int>{40000});
    EXPECT_FALSE(platform->MenuBar().MenuOpen());
    EXPECT_FALSE(Input().down[key::kEnter]) << "the menu's Enter is not the game's";
}

// With a menu of the bar open the keys are the menu's: Escape closes the menu and nothing
// else, and neither the keys pressed in it nor their releases after it closed reach the
// game; nor does a press on an item that ends over the picture.
TEST_F(SdlPlatformTest, EscapeClosesTheOpenMenuOnlyAndTheMenusKeysStayAwayFromTheGame) {
    const int escape = ScancodeFromName("Escape"), down = ScancodeFromName("Down");
    Frames(2);
    Click(*Drawn("シナリオ"));
    ASSERT_TRUE(platform->MenuBar().MenuOpen());
    Ev::Key(down, true);
    Ev::Stroke(escape);
    Frames(2);
    EXPECT_FALSE(platform->MenuBar().MenuOpen());
    Ev::Key(down, false);
    Frames(1);
    RawInput in = Input();
    EXPECT_FALSE(in.down[key::kEscape]);
    EXPECT_FALSE(in.down[key::kDown]);

    Click(*Drawn("シナリオ"));
    const DrawnMenuItem* item = Drawn("ロードする(L)");
    ASSERT_TRUE(item);
    int x = static_cast<int>((item->left + item->right) / 2);
    int y = static_cast<int>((item->top + item->bottom) / 2);
    ASSERT_TRUE(platform->Layout().OnPicture(x, y)) << "the menu lies over the picture";
    Ev::Motion(x, y);
    Ev::Button(0, true, x, y);
    Frames(1);
    EXPECT_FALSE(Input().down[key::kMouseLeft]);
    Ev::Motion(x + 300, y + 200);
    Ev::Button(0, false, x + 300, y + 200);
    Frames(2);
    EXPECT_FALSE(Input().down[key::kMouseLeft]);
    EXPECT_TRUE(Messages().empty()) << "no character, no command";

    EXPECT_TRUE(platform->MenuBar().MenuOpen()) << "a release away from the item chooses nothing";
    Ev::Stroke(escape);
    Frames(1);
    EXPECT_FALSE(platform->MenuBar().MenuOpen());
    EXPECT_FALSE(Input().down[key::kEscape]);
    Ev::Stroke(escape);
    Frames(1);
    EXPECT_TRUE(Input().down[key::kEscape]) << "with the menu closed, Escape is the game's";
}

// A key that sent a command is the command's until it is released: neither its press, nor
// the keyboard's repeats of it (also once its modifier is up), nor its release reach the
// game, so Alt+Enter at a page wait switches the display without also turning the page.
TEST_F(SdlPlatformTest, AKeyThatSentACommandDoesNotReachTheGame) {
    struct Case {
        const char* key;
        unsigned mods;
        int command;
        int device;
    };
    const Case cases[] = {
        {"Return", keymod::kAlt, 40001, key::kEnter},
        {"Keypad Enter", keymod::kAlt, 40001, key::kKeypadEnter},
        {"F10", 0, 40002, key::kF1 + 9},
        {"Z", keymod::kCtrl, 40012, 0x2C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int scancode = ScancodeFromName(c.key);
        Ev::Stroke(scancode, c.mods); // down and up within one frame
        Frames(1);
        EXPECT_FALSE(Input().down[c.device]);
        Ev::Key(scancode, true, c.mods);
        Frames(1);
        EXPECT_FALSE(Input().down[c.device]);
        Ev::Key(scancode, true, c.mods, true);
        Ev::Key(scancode, true, 0, true);
        Frames(1);
        EXPECT_FALSE(Input().down[c.device]);
        Ev::Key(scancode, false);
        Frames(1);
        EXPECT_FALSE(Input().down[c.device]);
        std::vector<WindowMessage> messages = Messages();
        ASSERT_EQ(messages.size(), 2u) << "a command each time, and no character";
        for (const WindowMessage& m : messages) {
            EXPECT_EQ(m.kind, WindowMessage::Kind::Command);
            EXPECT_EQ(m.value, c.command);
        }
    }
    // Once let go, the key is the game's again.
    Ev::Stroke(ScancodeFromName("Return"));
    Frames(1);
    EXPECT_TRUE(Input().down[key::kEnter]);
}

// Switching the display moves the picture under the pointer: the buttons held go up for the
// game (a release lost while the window changed mode cannot leave one held), and a click
// made before the first pump after the switch was aimed at the picture as it lay before.
TEST_F(SdlPlatformTest, TheDisplaySwitchLetsTheButtonsGoAndIgnoresClicksWhileItSwitches) {
    const int x = 100, y = bar() + 50;
    Ev::Motion(x, y);
    Ev::Button(0, true, x, y);
    Frames(1);
    EXPECT_TRUE(Input().down[key::kMouseLeft]);
    platform->SetFullScreen(true);
    Frames(1);
    EXPECT_FALSE(Input().down[key::kMouseLeft]);

    Ev::Button(1, true, x, y);
    Ev::Button(1, false, x, y);
    platform->SetFullScreen(false);
    Frames(1);
    EXPECT_FALSE(Input().down[key::kMouseRight]);
    Ev::Button(1, true, x, y);
    Ev::Button(1, false, x, y);
    Frames(1);
    EXPECT_TRUE(Input().down[key::kMouseRight]) << "the next click is the game's";
}

TEST_F(SdlPlatformTest, MessageBoxAnswersEnterWithTheDefaultAndEscapeWithCancelOrNo) {
    struct Case {
        unsigned flags;
        const char* key; // a key name, or nullptr for the window's close button
        int answer;
    };
    const Case cases[] = {
        {mb::kYesNo | mb::kIconQuestion | mb::kDefButton2, "Return", IDNO},
        {mb::kYesNo | mb::kIconQuestion, "Return", IDYES},
        {mb::kYesNo, "Escape", IDNO},
        {mb::kYesNoCancel | mb::kDefButton3, "Keypad Enter", IDCANCEL},
        {mb::kYesNoCancel, "Escape", IDCANCEL},
        {mb::kOkCancel | mb::kIconWarning, nullptr, IDCANCEL},
        {mb::kOk | mb::kIconInformation, "Escape", IDOK},
        {mb::kAbortRetryIgnore | mb::kIconError | mb::kDefButton2, "Return", IDRETRY},
        {mb::kRetryCancel, "Return", IDRETRY},
    };
    for (const Case& c : cases) {
        if (c.key) {
            Ev::Stroke(ScancodeFromName(c.key));
        } else {
            Ev::WindowEvent(Ev::Window::Close);
        }
        EXPECT_EQ(platform->MessageBox(u"終了してもよろしいですか？", u"終了", c.flags), c.answer)
            << std::hex << c.flags << " " << (c.key ? c.key : "close");
    }
    // Enter after the box has been drawn a while still chooses the default button.
    Ev::StrokeAfter(ScancodeFromName("Return"), 150);
    EXPECT_EQ(platform->MessageBox(u"シナリオを少し戻ります。よろしいですか？", u"確認",
                                   mb::kYesNoCancel | mb::kDefButton2),
              IDNO);
    // Neither the keys nor the close button that answered reach the game.
    EXPECT_TRUE(Messages().empty());
    RawInput in = Input();
    EXPECT_EQ(std::count(in.down.begin(), in.down.end(), true), 0);
}

// A key that answered a box stays the box's: held on after the box closed, neither its
// repeats nor its release reach the game.
TEST_F(SdlPlatformTest, AKeyThatAnsweredABoxDoesNotReachTheGameAfterTheBoxCloses) {
    const int enter = ScancodeFromName("Return");
    Ev::Key(enter, true);
    EXPECT_EQ(platform->MessageBox(u"上書きしますか？", u"確認", mb::kYesNo), IDYES);
    Ev::Key(enter, true, 0, true);
    Frames(1);
    EXPECT_FALSE(Input().down[key::kEnter]);
    Ev::Key(enter, false);
    Frames(1);
    EXPECT_FALSE(Input().down[key::kEnter]);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SdlPlatformTest, MessageBoxIsDrawnOverTheKeptGamePicture) {
    std::vector<uint8_t> green = Picture(0x10, 0xA0, 0x30);
    platform->UploadFrame(green.data(), 800 * 4, RECT{0, 0, 800, 600});
    Frames(1);
    int frames = 0;
    uint32_t corner = 0, centre = 0;
    platform->SetModalFrameHook([&] {
        ++frames;
        corner = Pixel(5, bar() + 5);
        centre = Pixel(400, bar() + 300);
    });
    // A click on the picture does not answer the box, nor reach the game.
    Ev::Button(0, true, 5, bar() + 5);
    Ev::Button(0, false, 5, bar() + 5);
    Ev::StrokeAfter(ScancodeFromName("Escape"), 150);
    EXPECT_EQ(platform->MessageBox(u"セーブしました", u"確認", mb::kOkCancel | mb::kIconQuestion),
              IDCANCEL);
    EXPECT_GT(frames, 2);
    EXPECT_EQ(corner, 0x10A030u);
    EXPECT_NE(centre, 0x10A030u);
    EXPECT_FALSE(Input().down[key::kMouseLeft]);
}

DialogControl MakeControl(DialogControl::Kind kind, int id, std::u16string text) {
    DialogControl control;
    control.kind = kind;
    control.id = id;
    control.text = std::move(text);
    return control;
}

class CheckDialog : public DialogModel {
public:
    void OnOpen() override {
        caption = u"ドライバの選択";
        Add(MakeControl(DialogControl::Kind::Label, 0, u"ドライバを選択して下さい。"));
        DialogControl& combo = Add(MakeControl(DialogControl::Kind::Combo, 1000, u""));
        combo.items = {u"one", u"two"};
        combo.value = 1;
        Add(MakeControl(DialogControl::Kind::Button, kDialogOk, u"OK"));
        Add(MakeControl(DialogControl::Kind::Button, kDialogCancel, u"ｷｬﾝｾﾙ"));
        ++opened;
    }
    void OnCommand(int id) override {
        if (onCommand) {
            onCommand();
        }
        End(id == kDialogOk ? Control(1000)->value : -1);
    }
    int opened = 0;
    std::function<void()> onCommand; // runs after a frame that showed the dialog
};

TEST_F(SdlPlatformTest, DialogEndsThroughItsModelAlsoBeforeTheDisplayStarts) {
    std::vector<uint8_t> green = Picture(0x10, 0xA0, 0x30);
    platform->UploadFrame(green.data(), 800 * 4, RECT{0, 0, 800, 600});
    CheckDialog dialog;
    uint32_t corner = 0, centre = 0;
    dialog.onCommand = [&] {
        corner = Pixel(2, bar() + 2);
        centre = Pixel(400, bar() + 300);
    };
    Ev::StrokeAfter(ScancodeFromName("Return"), 150);
    EXPECT_EQ(platform->RunDialog(dialog), 1);
    EXPECT_EQ(dialog.opened, 1);
    EXPECT_EQ(corner, 0x10A030u) << "the game picture stays under the dialog";
    EXPECT_NE(centre, 0x10A030u) << "the dialog is drawn over the picture";

    // The driver choice runs before the renderer exists, and its answer picks the driver.
    platform->ReleaseDisplay();
    std::vector<std::u16string> offered;
    Ev::Stroke(ScancodeFromName("Escape"));
    int code = platform->InitDisplay(false, [&](const std::vector<std::u16string>& names) {
        offered = names;
        CheckDialog choose;
        return platform->RunDialog(choose);
    });
    EXPECT_EQ(code, 0);
    EXPECT_NE(std::find(offered.begin(), offered.end(), u"software"), offered.end());
    std::vector<uint8_t> blue = Picture(0, 0, 0xFF);
    platform->UploadFrame(blue.data(), 800 * 4, RECT{0, 0, 800, 600});
    Frames(1);
    EXPECT_EQ(Pixel(10, bar() + 10), 0x0000FFu);
}

TEST_F(SdlPlatformTest, FullScreenLetterboxesAndBringsTheBarOutAtTheTop) {
    std::vector<uint8_t> blue = Picture(0x20, 0x40, 0xC0);
    platform->UploadFrame(blue.data(), 800 * 4, RECT{0, 0, 800, 600});
    platform->SetFullScreen(true);
    ASSERT_TRUE(platform->IsFullScreen());
    Ev::Motion(500, 300);
    Frames(2);
    EXPECT_FALSE(platform->MenuBarShown());
    RECT at = platform->Layout().Picture();
    EXPECT_EQ(at.Width() * 3, at.Height() * 4);
    EXPECT_EQ(Pixel(at.left, at.top), 0x2040C0u);
    EXPECT_EQ(Pixel(at.right - 1, at.bottom - 1), 0x2040C0u);
    POINT centre = platform->Layout().ToClient((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    Ev::Motion((at.left + at.right) / 2, (at.top + at.bottom) / 2);
    Frames(1);
    EXPECT_EQ(Input().mouseX, centre.x);
    EXPECT_EQ(centre.x, 400);

    Ev::Motion(500, 1);
    Frames(2);
    EXPECT_TRUE(platform->MenuBarShown());
    Ev::Motion(500, bar() + 40);
    Frames(1);
    EXPECT_FALSE(platform->MenuBarShown());

    platform->SetFullScreen(false);
    EXPECT_FALSE(platform->IsFullScreen());
    Frames(1);
    EXPECT_TRUE(platform->MenuBarShown());
    EXPECT_EQ(platform->Layout().Picture(), (RECT{0, bar(), 800, bar() + 600}));
    EXPECT_EQ(Pixel(0, bar()), 0x2040C0u);
}

// A window resized to 1000 × 900 shows the picture fitted at 1.25× below the bar, with
// black bands above and below; the menu bar grows with it, the pointer maps back through
// the scale, and a press on a band reaches nothing.
TEST_F(SdlPlatformTest, AResizedWindowScalesThePictureAndMapsThePointerBack) {
    const int bar1 = bar();
    std::vector<uint8_t> blue = Picture(0x20, 0x40, 0xC0);
    platform->UploadFrame(blue.data(), 800 * 4, RECT{0, 0, 800, 600});
    platform->ResizeWindow(1000, 900);
    Frames(2);
    EXPECT_GT(bar(), bar1);
    const RECT at = platform->Layout().Picture();
    EXPECT_EQ(at.Width(), 1000);
    EXPECT_EQ(at.Height(), 750);
    EXPECT_EQ(at.top, bar() + (900 - bar() - 750) / 2);
    EXPECT_EQ(Pixel(0, at.top), 0x2040C0u);
    EXPECT_EQ(Pixel(999, at.bottom - 1), 0x2040C0u);
    EXPECT_EQ(Pixel(500, at.top - 1), 0u);
    EXPECT_EQ(Pixel(500, at.bottom), 0u);

    const int x = 648 * 1000 / 800, y = at.top + 316 * 750 / 600;
    Ev::Motion(x, y);
    Ev::Button(0, true, x, y);
    Frames(1);
    RawInput in = Input();
    EXPECT_EQ(in.mouseX, 648);
    EXPECT_EQ(in.mouseY, 316);
    EXPECT_TRUE(in.down[key::kMouseLeft]);
    Ev::Button(0, false, x, y);
    Frames(1);

    Ev::Motion(500, at.bottom + 2);
    Ev::Button(0, true, 500, at.bottom + 2);
    Frames(1);
    in = Input();
    EXPECT_FALSE(in.down[key::kMouseLeft]) << "the band below the picture";
    EXPECT_GE(in.mouseY, 600);
    Ev::Button(0, false, 500, at.bottom + 2);
    Frames(1);

    // Full screen and back returns to the size the window had, which is kept to remember.
    platform->SetFullScreen(true);
    Frames(2);
    EXPECT_EQ(platform->GetWindowSetup().width, 1000);
    platform->SetFullScreen(false);
    Frames(2);
    EXPECT_EQ(platform->Layout().Picture(), at);
    EXPECT_EQ(platform->GetWindowSetup().height, 900);

    // "ウィンドウサイズを戻す": the first-start size, 1× on the test's small display.
    platform->ResetWindowSize();
    Frames(2);
    EXPECT_EQ(bar(), bar1);
    EXPECT_EQ(platform->Layout().Picture(), (RECT{0, bar1, 800, bar1 + 600}));
    EXPECT_EQ(platform->GetWindowSetup().width, 800);
}

// At 2.5× nearest keeps one-pixel stripes black and white, linear blends most of them to
// grey, and sharp (2× with nearest, the last 1.25 with linear) keeps more of them pure than
// linear does.
TEST_F(SdlPlatformTest, TheFiltersScaleOnePixelStripesEachInItsWay) {
    std::vector<uint8_t> stripes(800 * 600 * 4, 0);
    for (size_t i = 0; i < stripes.size(); i += 8) {
        stripes[i] = stripes[i + 1] = stripes[i + 2] = 0xFF; // every even column white
    }
    platform->UploadFrame(stripes.data(), 800 * 4, RECT{0, 0, 800, 600});
    platform->ResizeWindow(2000, 1600);
    Frames(2);
    const RECT at = platform->Layout().Picture();
    ASSERT_EQ(at.Width(), 2000);
    auto pure = [&](ScaleFilter filter) {
        WindowSetup setup = platform->GetWindowSetup();
        setup.filter = filter;
        platform->SetWindowSetup(setup);
        Frames(1);
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(platform->ReadFrame(pixels, width, height));
        const int y = (at.top + at.bottom) / 2;
        int count = 0;
        for (int x = at.left; x < at.right; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
            count += p == 0 || p == 0xFFFFFF;
        }
        return count;
    };
    const int nearest = pure(ScaleFilter::Nearest);
    const int sharp = pure(ScaleFilter::Sharp);
    const int linear = pure(ScaleFilter::Linear);
    EXPECT_EQ(nearest, 2000);
    EXPECT_GT(sharp, linear + 400) << sharp << " pure pixels against " << linear;
    EXPECT_LT(sharp, nearest);
}

// Only a changed picture or UI is presented: frames that change nothing show nothing, an
// upload or a menu opened by a click each cost a present, and so does an uncovered window.
TEST_F(SdlPlatformTest, OnlyFramesThatChangeSomethingArePresented) {
    Frames(3);
    uint64_t presents = platform->Presents();
    Frames(10);
    EXPECT_EQ(platform->Presents(), presents);

    std::vector<uint8_t> red = Picture(0xE0, 0x10, 0x10);
    platform->UploadFrame(red.data(), 800 * 4, RECT{10, 10, 20, 20});
    Frames(5);
    EXPECT_EQ(platform->Presents(), presents + 1);

    Ev::WindowEvent(Ev::Window::Exposed);
    Frames(5);
    EXPECT_EQ(platform->Presents(), presents + 2);

    const DrawnMenuItem* system = Drawn("システム");
    ASSERT_TRUE(system);
    Click(*system);
    ASSERT_TRUE(platform->MenuBar().MenuOpen());
    EXPECT_GT(platform->Presents(), presents + 2);
    presents = platform->Presents();
    Frames(10);
    EXPECT_EQ(platform->Presents(), presents) << "an open menu that stays as it is";
}

// The software renderer has no vertical sync: the timer keeps frames at 60 a second
// at most. Only the lower bound is checked; a slow machine takes longer.
TEST_F(SdlPlatformTest, FramesWithoutSyncArePacedByTheTimer) {
    EXPECT_FALSE(platform->HasVsync());
    Frames(1);
    uint32_t start = platform->Milliseconds();
    Frames(6);
    EXPECT_GE(platform->Milliseconds() - start, 6 * 1000 / 60 - 6);
}

TEST_F(SdlPlatformTest, CloseButtonAndQuitAskTheGame) {
    Ev::WindowEvent(Ev::Window::Close);
    Frames(1);
    std::vector<WindowMessage> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, WindowMessage::Kind::Close);
}

TEST(SdlStartTest, NoDisplayGivesAClearErrorInsteadOfAWindow) {
    setenv("SDL_VIDEODRIVER", "nonexistent", 1);
    std::string error;
    std::unique_ptr<Platform> platform = MakeSdlPlatform(error);
    UseDummyDisplay();
    EXPECT_FALSE(platform);
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
}

TEST(SdlStartTest, BoxesBeforeTheWindowAnswerTheDefaultButton) {
    UseDummyDisplay();
    unsetenv("DISPLAY"); // no desktop box either: only standard error
    unsetenv("WAYLAND_DISPLAY");
    std::string error;
    auto platform = SdlPlatform::Create(error);
    ASSERT_TRUE(platform) << error;
    testing::internal::CaptureStderr();
    int answer = platform->MessageBox(u"ディスプレイの初期化に失敗しました。", u"エラー",
                                      mb::kYesNo | mb::kDefButton2);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, IDNO);
    EXPECT_NE(said.find("ディスプレイの初期化に失敗しました。"), std::string::npos) << said;
}

// The engine itself, started where no display exists, ends with a message and code 1
// instead of running unseen or hanging.
TEST(SdlStartTest, VelmorWithoutADisplayEndsWithAMessage) {
    std::string velmor = std::string(VELMOR_BIN_DIR) + "/velmor";
    if (access(velmor.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "velmor is not built";
    }
    std::string command = "SDL_VIDEODRIVER=nonexistent timeout 30 " + velmor + " 2>&1";
    FILE* run = popen(command.c_str(), "r");
    ASSERT_TRUE(run);
    std::string said;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, run)) {
        said += buffer;
    }
    int status = pclose(run);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_NE(said.find("velmor: no display"), std::string::npos) << said;
}

} // namespace
} // namespace velmor::sdltest
