/*
 * Exercises HeadlessPlatform, which runs the program without a window by playing a replay script
 * parsed by ParseReplay. Each PollEvents advances one frame, 16 ms on its clock, and applies the
 * due steps to the input state read through ReadInput and to the message queue drained with
 * NextMessage. When the script ends or a limit is hit, the platform holds F12, and some limits
 * also set ForcedExitCode. The tests cover parse errors, frame timing, waits on trace lines, PNG
 * shots, menu and accelerator commands, scripted message box and dialog answers, and how uploaded
 * pixels are copied and clipped.
 */
#include "platform/headless/HeadlessPlatform.h"
#include "platform/AcceleratorTable.h"
#include "platform/DialogModel.h"
#include "platform/MenuModel.h"
#include "platform/PadNames.h"
#include "platform/TraceSink.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <png.h>

namespace velmor {
namespace {

// A parse failure is reported as a test failure, and the platform then gets an empty script so the
// test can go on.
HeadlessPlatform Make(const std::string& replay, HeadlessOptions options = {}) {
    std::string error;
    auto script = ParseReplay(replay, error);
    EXPECT_TRUE(script) << error;
    return HeadlessPlatform(options, script ? *script : ReplayScript{});
}

// ReadInput also takes the accumulated wheel delta, as the double read in the click test shows, so
// this check consumes it too.
bool Down(HeadlessPlatform& p, int code) {
    RawInput in;
    p.ReadInput(in);
    return in.down[code];
}

// Each message starts with the 1-based number of the bad line; a comment line such as '# ok' still
// counts.
TEST(ReplayTest, BadLinesAreRejectedWithTheirLineNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"jump 3", "1: unknown command 'jump'"},
        {"# ok\nframes -1", "2: frames needs a count of 0 or more"},
        {"press HOME", "1: unknown key 'HOME'"},
        {"hold A 0", "1: hold needs a frame count of 1 or more"},
        {"answer maybe", "1: answer needs one of yes, no, ok, cancel, abort, retry, ignore"},
        {"shot ../x", "1: shot needs a plain file name"},
        {"click 5", "1: click takes no position or X and Y"},
        {"menu file", "1: menu needs a command id"},
        {"menu 70000", "1: menu needs a command id"},
        {"dialog press", "1: dialog needs 'press ID' or 'set ID VALUE'"},
        {"dialog set 1000", "1: dialog needs 'press ID' or 'set ID VALUE'"},
        {"dialog push 1", "1: dialog needs 'press ID' or 'set ID VALUE'"},
    };
    for (auto [text, message] : cases) {
        std::string error;
        EXPECT_FALSE(ParseReplay(text, error)) << text;
        EXPECT_EQ(error, message);
    }
}

TEST(ReplayTest, PressIsDownForOneFrameAndTheNextCommandWaitsAFrameMore) {
    HeadlessOptions options;
    options.quitAtEnd = false;
    HeadlessPlatform p = Make("frames 2\npress ENTER\nhold A 3\n", options);
    std::vector<std::pair<bool, bool>> seen; // (Enter, A) per frame
    // Trace: frames 2 fills polls 0 and 1, press ENTER is down only in poll 2, and poll 3 is the
    // extra frame after a press. hold A 3 then covers polls 4 to 6, and with quitAtEnd off nothing
    // more happens.
    for (int i = 0; i < 9; ++i) {
        p.PollEvents();
        // 0x1E is the code the platform reports for the A key.
        seen.push_back({Down(p, key::kEnter), Down(p, 0x1E)});
    }
    std::vector<std::pair<bool, bool>> expected = {{false, false}, {false, false}, {true, false},
                                                   {false, false}, {false, true},  {false, true},
                                                   {false, true},  {false, false}, {false, false}};
    EXPECT_EQ(seen, expected);
    // Nine polls at 16 ms each read 144 ms.
    EXPECT_EQ(p.Milliseconds(), 9u * 16u);
}

TEST(ReplayTest, TheEndOfTheReplayHoldsF12) {
    HeadlessPlatform p = Make("frames 1\n");
    p.PollEvents();
    // frames 1 uses up the first poll; the second finds the script done and holds F12 without a
    // forced exit code.
    EXPECT_FALSE(Down(p, key::kF12));
    p.PollEvents();
    EXPECT_TRUE(Down(p, key::kF12));
    EXPECT_EQ(p.ForcedExitCode(), -1);
}

TEST(ReplayTest, UntilWaitsForATraceLineAndTimesOutWithExitCode4) {
    HeadlessPlatform p = Make("until page 3 5\npress ENTER\n");
    p.PollEvents();
    // A trace with the right name but another value does not end the wait.
    p.Trace("page", "2");
    p.PollEvents();
    EXPECT_FALSE(Down(p, key::kEnter));
    // The matching trace ends the wait, so the press after it is down in the next poll.
    p.Trace("page", "3");
    p.PollEvents();
    EXPECT_TRUE(Down(p, key::kEnter));

    HeadlessPlatform late = Make("until never 3\n");
    // Three frames pass without the awaited trace; the fourth poll times the wait out.
    for (int i = 0; i < 4; ++i) {
        late.PollEvents();
    }
    EXPECT_EQ(late.ForcedExitCode(), HeadlessPlatform::kExitUntilTimeout);
    EXPECT_TRUE(Down(late, key::kF12));
}

TEST(ReplayTest, OnlyAFrameAShotMayReadIsSeenWhenDrawingForShotsOnly) {
    struct Case {
        const char* replay;
        bool forShots;
        std::vector<bool> seen; // after each frame's PollEvents
    };
    // The expected values show when a frame counts as seen. Only the frame just before a shot is
    // seen, unless an until step precedes the shot with only frameless steps between them; then
    // every frame the until waits through is seen. A script with no shot sees no frame.
    const Case cases[] = {
        {"frames 3\nshot a\n", true, {false, false, true}},
        {"frames 3\nshot a\n", false, {true, true, true}},
        // The text awaited may come in the frame being drawn: the shot after it then reads
        // that frame, unless a wait stands between them.
        {"until page 3\nmove 1 1\nframes 0\nshot a\n", true, {true, true}},
        {"until page 3\nframes 1\nshot a\n", true, {false, false}},
        {"click 5 5\nframes 2\npress ENTER\n", true, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        HeadlessOptions options;
        options.drawForShotsOnly = c.forShots;
        HeadlessPlatform p = Make(c.replay, options);
        std::vector<bool> seen;
        for (size_t i = 0; i < c.seen.size(); ++i) {
            p.PollEvents();
            seen.push_back(p.FrameSeen());
        }
        EXPECT_EQ(seen, c.seen) << c.replay;
        EXPECT_EQ(p.ForcedExitCode(), -1) << c.replay;
    }
}

TEST(ReplayTest, MaxFramesEndsTheRunWithExitCode2) {
    HeadlessOptions options;
    options.maxFrames = 2;
    HeadlessPlatform p = Make("frames 100\n", options);
    p.PollEvents();
    p.PollEvents();
    EXPECT_EQ(p.ForcedExitCode(), -1);
    // The third poll passes maxFrames, which ends the run even though the script still has frames
    // left.
    p.PollEvents();
    EXPECT_EQ(p.ForcedExitCode(), HeadlessPlatform::kExitMaxFrames);
    EXPECT_TRUE(Down(p, key::kF12));
}

TEST(ReplayTest, MessageBoxesTakeTheQueuedAnswerIfTheBoxHasItElseTheDefault) {
    HeadlessPlatform p = Make("answer yes\nanswer retry\nanswer no\n");
    p.PollEvents();
    EXPECT_EQ(p.MessageBox(u"q", u"c", mb::kYesNo | mb::kDefButton2), IDYES);
    // "retry" is no button of a yes/no box: the default button answers.
    EXPECT_EQ(p.MessageBox(u"q", u"c", mb::kYesNo | mb::kDefButton2), IDNO);
    // The third queued answer, no, is a button of this box.
    EXPECT_EQ(p.MessageBox(u"q", u"c", mb::kYesNoCancel), IDNO);
    // The queue is now empty, so Ignore, the default button, answers.
    EXPECT_EQ(p.MessageBox(u"q", u"c", mb::kAbortRetryIgnore | mb::kDefButton3), IDIGNORE);
    // An OK box with nothing queued answers OK.
    EXPECT_EQ(p.MessageBox(u"q", u"c", mb::kOk), IDOK);
}

TEST(ReplayTest, ClickMovesTheCursorAndTypeQueuesCharacters) {
    HeadlessPlatform p = Make("click 10 20\ntype a\xe3\x81\x82\nwheel -2\n");
    p.PollEvents();
    RawInput in;
    p.ReadInput(in);
    EXPECT_TRUE(in.down[key::kMouseLeft]);
    EXPECT_EQ(in.mouseX, 10);
    EXPECT_EQ(in.mouseY, 20);
    p.PollEvents();
    p.PollEvents();
    p.ReadInput(in);
    // Each wheel notch counts 120, so wheel -2 reads -240; the read takes the delta, and the next
    // read gets 0.
    EXPECT_EQ(in.wheel, -240);
    p.ReadInput(in);
    EXPECT_EQ(in.wheel, 0);
    WindowMessage m;
    // The UTF-8 text after type arrives as one message per character, in order, and then the queue
    // is empty.
    ASSERT_TRUE(p.NextMessage(m));
    EXPECT_EQ(m.value, u'a');
    ASSERT_TRUE(p.NextMessage(m));
    EXPECT_EQ(m.value, u'あ');
    EXPECT_FALSE(p.NextMessage(m));
}

TEST(ReplayTest, ShotWritesThePresentedFrameAsAnOpaque800x600Png) {
    const test::ScratchFolder scratch("velmor_shot");
    HeadlessOptions options;
    options.shotsDir = scratch.Path().string() + "/";
    HeadlessPlatform p = Make("frames 1\nshot velmor_shot_test\n", options);
    // Frame pixels are four bytes, ordered B, G, R and then a fourth byte. The shot writes RGB, so
    // byte 2 becomes the first red sample and byte 0 the blue one.
    std::vector<uint8_t> picture(800 * 600 * 4, 0);
    picture[0] = 0x30; // B
    picture[2] = 0x10; // R
    picture[3] = 0xFF; // T: fully transparent, which the shot ignores
    p.PollEvents();
    // The upload lands between the poll that plays frames 1 and the one that runs the shot.
    p.UploadFrame(picture.data(), 800 * 4, {0, 0, 1, 1});
    p.PollEvents();
    std::string path = options.shotsDir + "velmor_shot_test.png";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    EXPECT_EQ(png_get_image_width(png, info), 800u);
    EXPECT_EQ(png_get_image_height(png, info), 600u);
    // The fourth byte was 0xFF, yet the PNG carries no alpha channel.
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
    std::vector<uint8_t> row(800 * 3);
    png_read_row(png, row.data(), nullptr);
    EXPECT_EQ(row[0], 0x10);
    EXPECT_EQ(row[2], 0x30);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);

    // A shot that cannot be written ends the run with exit code 5.
    options.shotsDir = (scratch / "no_such_folder/below").string();
    HeadlessPlatform failing = Make("shot x\n", options);
    failing.PollEvents();
    EXPECT_EQ(failing.ForcedExitCode(), HeadlessPlatform::kExitShotFailed);
    EXPECT_TRUE(Down(failing, key::kF12));
}

// Keeps the trace lines of a headless run.
class TracedPlatform : public HeadlessPlatform, private TraceSink {
public:
    // The sink is registered in the constructor, so lines holds every trace from frame 0 onward.
    TracedPlatform(HeadlessOptions options, ReplayScript replay)
        : HeadlessPlatform(std::move(options), std::move(replay)) {
        AddTraceSink(*this);
    }
    std::vector<std::string> lines;

private:
    void TraceLine(std::string_view line) override { lines.emplace_back(line); }
};

// Like Make, but with quitAtEnd off so the script's end holds no F12, and with trace lines
// collected.
TracedPlatform MakeTraced(const std::string& replay) {
    std::string error;
    auto script = ParseReplay(replay, error);
    EXPECT_TRUE(script) << error;
    HeadlessOptions options;
    options.quitAtEnd = false;
    return TracedPlatform(options, script ? *script : ReplayScript{});
}

// Drains the message queue, expects only command messages, and returns their values in order.
std::vector<int> Commands(HeadlessPlatform& p) {
    std::vector<int> out;
    for (WindowMessage m; p.NextMessage(m);) {
        EXPECT_EQ(m.kind, WindowMessage::Kind::Command);
        out.push_back(m.value);
    }
    return out;
}

TEST(ReplayTest, MenuChoosesOnlyItemsThatAreThereAndEnabledButAcceleratorsAlwaysPass) {
    AcceleratorTable accelerators;
    accelerators.Add(accelkey::kEnter, keymod::kAlt, 40001);
    accelerators.Add('Z', keymod::kCtrl, 40012);
    MenuModel menu;
    MenuItem file;
    file.text = u"File";
    for (int id : {40003, 40011, 40012}) {
        MenuItem item;
        item.command = id;
        item.text = u"x";
        file.items.push_back(item);
    }
    menu.TopLevel().push_back(file);
    // 40011 is only a greyed item, while 40012 is greyed but also an accelerator.
    menu.Enable(40011, false);
    menu.Enable(40012, false);

    // 40012 is greyed in the menu and 40001 has no item, but both are accelerators;
    // 40002 is neither in the menu nor in this table.
    TracedPlatform p = MakeTraced("menu 40003\nmenu 40011\nmenu 40012\nmenu 40001\n"
                                  "menu 40002\nmenu 40013\n");
    ASSERT_TRUE(p.CreateMainWindow(u"c", 800, 600, &menu, &accelerators));
    p.PollEvents();
    EXPECT_EQ(Commands(p), (std::vector<int>{40003, 40012, 40001}));
    // Each menu step leaves a trace line prefixed with its frame, F1 here; refused steps end with
    // greyed or missing.
    EXPECT_EQ(p.lines, (std::vector<std::string>{
                           "F1 menu 40003", "F1 menu 40011 greyed", "F1 menu 40012",
                           "F1 menu 40001", "F1 menu 40002 missing", "F1 menu 40013 missing"}));

    // Without a table only the menu's items can be chosen.
    TracedPlatform bare = MakeTraced("menu 40012\n");
    // Without a table nothing lets the greyed 40012 through.
    ASSERT_TRUE(bare.CreateMainWindow(u"c", 800, 600, &menu, nullptr));
    bare.PollEvents();
    EXPECT_EQ(Commands(bare), std::vector<int>{});
    EXPECT_EQ(bare.lines, std::vector<std::string>{"F1 menu 40012 greyed"});
}

TEST(ReplayTest, KeysThatGoDownWithTheirModifiersSendTheirAccelerators) {
    AcceleratorTable accelerators;
    accelerators.Add('Z', keymod::kCtrl, 40012);
    accelerators.Add(accelkey::kF1 + 9, 0, 40002);
    accelerators.Add(accelkey::kEnter, keymod::kCtrl, 40050);
    // Z alone and with Ctrl, F10 alone and with Ctrl, then the keypad's Enter with both
    // Ctrl keys held: either Enter key is Enter, and two Ctrl keys are still just Ctrl.
    TracedPlatform p = MakeTraced("press Z\ndown LCTRL\npress Z\nup LCTRL\npress F10\n"
                                  "down RCTRL\npress F10\ndown LCTRL\npress KPENTER\n");
    ASSERT_TRUE(p.CreateMainWindow(u"c", 800, 600, nullptr, &accelerators));
    // Twelve polls are enough to play all nine steps.
    for (int i = 0; i < 12; ++i) {
        p.PollEvents();
    }
    EXPECT_EQ(Commands(p), (std::vector<int>{40012, 40002, 40050}));
    // The key itself still reaches the game.
    TracedPlatform held = MakeTraced("down LCTRL\ndown Z\n");
    ASSERT_TRUE(held.CreateMainWindow(u"c", 800, 600, nullptr, &accelerators));
    held.PollEvents();
    // 0x2C is the code the platform reports for the Z key.
    EXPECT_TRUE(Down(held, 0x2C));
    EXPECT_EQ(Commands(held), std::vector<int>{40012});
    held.PollEvents(); // a key that stays down sends nothing more
    EXPECT_EQ(Commands(held), std::vector<int>{});
}

// Builds a dialog control of the given kind and id; every other field keeps its default.
DialogControl Make(DialogControl::Kind kind, int id) {
    DialogControl c;
    c.kind = kind;
    c.id = id;
    return c;
}

// A dialog with one control of each kind the replay can set.
class SampleDialog : public DialogModel {
public:
    // The second radio is a copy of the first with a new id and value, so both are in group 1,
    // with 13 chosen at the start.
    SampleDialog() {
        caption = u"見本";
        Add(Make(DialogControl::Kind::Check, 10));
        DialogControl combo = Make(DialogControl::Kind::Combo, 11);
        combo.items = {u"a", u"b"};
        Add(combo);
        DialogControl edit = Make(DialogControl::Kind::Edit, 12);
        edit.limit = 4;
        Add(edit);
        DialogControl radio = Make(DialogControl::Kind::Radio, 13);
        radio.group = 1;
        radio.value = 1;
        Add(radio);
        radio.id = 14;
        radio.value = 0;
        Add(radio);
        DialogControl slider = Make(DialogControl::Kind::Slider, 15);
        slider.max = 100;
        Add(slider);
        Add(Make(DialogControl::Kind::Button, kDialogOk));
        DialogControl off = Make(DialogControl::Kind::Button, 16);
        off.enabled = false;
        Add(off);
        Add(Make(DialogControl::Kind::Key, 17));
    }
    // Records, in order, each control the replay changes, so the test can see which set steps were
    // accepted.
    void OnChange(int id) override { changed.push_back(id); }
    std::vector<int> changed;
};

TEST(ReplayTest, DialogsPlayTheQueuedStepsUntilOneEndsThemAndAreElseCancelled) {
    // Combo 11 has two items, so index 2 is refused and 1 is taken. The edit keeps 'ab c' with its
    // space but refuses five characters, past its limit of 4. 101 is past the slider's maximum of
    // 100, and no control has id 99. Up and Bogus are refused as key names, and the disabled
    // button 16 cannot be pressed. The press of 1 ends the dialog with kDialogOk.
    TracedPlatform p = MakeTraced("dialog set 10 1\ndialog set 11 2\ndialog set 11 1\n"
                                  "dialog set 12 ab c\ndialog set 12 abcde\n"
                                  "dialog set 14 1\ndialog set 15 101\ndialog set 99 1\n"
                                  "dialog set 17 Up\ndialog set 17 Bogus\ndialog set 17 pad:X\n"
                                  "dialog press 16\ndialog press 1\n"
                                  "dialog set 15 40\n");
    p.PollEvents();
    SampleDialog first;
    EXPECT_EQ(p.RunDialog(first), kDialogOk);
    EXPECT_EQ(first.Control(10)->value, 1);
    EXPECT_EQ(first.Control(11)->value, 1);
    EXPECT_EQ(first.Control(12)->text, u"ab c");
    EXPECT_EQ(first.Control(13)->value, 0); // the other radio of the group was chosen
    EXPECT_EQ(first.Control(14)->value, 1);
    // The refused 101 left the slider at its starting value.
    EXPECT_EQ(first.Control(15)->value, 0);
    // A key field takes a key by its name in the settings file, never one that moves the focus.
    EXPECT_EQ(first.Control(17)->value, key::kPadFirst + pad::kX);
    // The key is stored as its code, and its text is rewritten in the lower-case form of the name.
    EXPECT_EQ(first.Control(17)->text, u"pad:x");
    // Refused steps call no OnChange, and each accepted set reports its control once.
    EXPECT_EQ(first.changed, (std::vector<int>{10, 11, 12, 14, 17}));
    EXPECT_EQ(p.lines, (std::vector<std::string>{
                           "F1 dialog set 11 2 refused", "F1 dialog set 12 abcde refused",
                           "F1 dialog set 15 101 refused", "F1 dialog set 99 1 refused",
                           "F1 dialog set 17 Up refused", "F1 dialog set 17 Bogus refused",
                           "F1 dialog press 16 refused", "F1 dialog \"見本\" -> 1"}));

    // The step after the one that ended the first dialog belongs to the next; with no
    // press left it is cancelled.
    SampleDialog second;
    EXPECT_EQ(p.RunDialog(second), kDialogCancel);
    EXPECT_EQ(second.Control(15)->value, 40);
    // The last trace line gives the caption and the result, here the cancel code.
    EXPECT_EQ(p.lines.back(), "F1 dialog \"見本\" -> 2");
}

TEST(HeadlessPlatformTest, UploadedPixelsAreKeptBeforeTheirBufferGoesOrChanges) {
    HeadlessPlatform p = Make("");
    auto first = std::make_unique<std::vector<uint8_t>>(800 * 600 * 4, 0x11);
    // Rectangles are right-open, so {0,0,10,10} covers columns and rows 0 to 9.
    p.UploadFrame(first->data(), 800 * 4, {0, 0, 10, 10});
    // Another buffer takes over: what the first one showed is taken before.
    std::vector<uint8_t> second(800 * 600 * 4, 0x22);
    p.UploadFrame(second.data(), 800 * 4, {5, 0, 15, 10});
    first.reset();
    EXPECT_EQ(p.Frame()[0], 0x11);
    // (9*800+4)*4 is the first byte of pixel x 4, y 9, which is left of the second rectangle and
    // so still the first buffer's; x 5 lies inside the second.
    EXPECT_EQ(p.Frame()[(9 * 800 + 4) * 4], 0x11);
    EXPECT_EQ(p.Frame()[(9 * 800 + 5) * 4], 0x22);
    // The buffer is about to be freed: the area uploaded last is kept.
    p.UploadFrame(second.data(), 800 * 4, {100, 100, 101, 101});
    // Called before the buffer is overwritten, it keeps the last uploaded area as it was.
    p.ReleaseFramePixels();
    std::fill(second.begin(), second.end(), uint8_t(0x33));
    EXPECT_EQ(p.Frame()[(100 * 800 + 100) * 4], 0x22);
    // The rectangle {100,100,101,101} covers only pixel (100,100); x 101 was never uploaded and
    // stays 0.
    EXPECT_EQ(p.Frame()[(100 * 800 + 101) * 4], 0x00);
}

TEST(HeadlessPlatformTest, UploadsAreCutToThePictureAndEmptyOnesCopyNothing) {
    HeadlessPlatform p = Make("");
    std::vector<uint8_t> white(800 * 600 * 4, 0xFF);
    // Rectangles beside, below, above and left of the picture, and inverted ones: each
    // would copy rows of a negative length if it were not cut first.
    const RECT outside[] = {{900, 0, 1000, 10},   {0, 700, 10, 800},   {810, 610, 820, 620},
                            {-50, -50, -10, -10}, {100, 100, 50, 200}, {100, 100, 200, 50}};
    for (const RECT& r : outside) {
        // Each of these is clipped to nothing and copies no byte.
        p.UploadFrame(white.data(), 800 * 4, r);
    }
    // The frame holds no 0xFF, so any here would have come from an outside rectangle.
    EXPECT_EQ(std::count(p.Frame().begin(), p.Frame().end(), 0xFF), 0);
    // One reaching past the corner copies only its part inside.
    p.UploadFrame(white.data(), 800 * 4, {790, 595, 1200, 900});
    // Clipped to 800x600, {790,595,1200,900} leaves 10 columns by 5 rows, which is 200 bytes of
    // 0xFF.
    EXPECT_EQ(std::count(p.Frame().begin(), p.Frame().end(), 0xFF), 10 * 5 * 4);
    EXPECT_EQ(p.Frame()[(599 * 800 + 799) * 4], 0xFF);
}

TEST(ReplayTest, FullScreenSwitchesAreTraced) {
    TracedPlatform p = MakeTraced("");
    p.SetFullScreen(true);
    p.SetFullScreen(true);
    EXPECT_TRUE(p.IsFullScreen());
    p.SetFullScreen(false);
    EXPECT_FALSE(p.IsFullScreen());
    // Setting the state it already has traces nothing, and F0 is the frame before any poll.
    EXPECT_EQ(p.lines, (std::vector<std::string>{"F0 fullscreen on", "F0 fullscreen off"}));
}

} // namespace
} // namespace velmor
