#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <png.h>

namespace velmor {
namespace {

HeadlessPlatform Make(const std::string& replay, HeadlessOptions options = {}) {
    std::string error;
    auto script = ParseReplay(replay, error);
    EXPECT_TRUE(script) << error;
    return HeadlessPlatform(options, script ? *script : ReplayScript{});
}

bool Down(HeadlessPlatform& p, int code) {
    RawInput in;
    p.ReadInput(in);
    return in.down[code];
}

TEST(ReplayTest, BadLinesAreRejectedWithTheirLineNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"jump 3", "1: unknown command 'jump'"},
        {"# ok\nframes -1", "2: frames needs a count of 0 or more"},
        {"press HOME", "1: unknown key 'HOME'"},
        {"hold A 0", "1: hold needs a frame count of 1 or more"},
        {"answer maybe", "1: answer needs one of yes, no, ok, cancel, abort, retry, ignore"},
        {"shot ../x", "1: shot needs a plain file name"},
        {"click 5", "1: click takes no position or X and Y"},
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
    for (int i = 0; i < 9; ++i) {
        p.BeginFrame();
        seen.push_back({Down(p, key::kEnter), Down(p, 0x1E)});
    }
    std::vector<std::pair<bool, bool>> expected = {{false, false}, {false, false}, {true, false},
                                                   {false, false}, {false, true},  {false, true},
                                                   {false, true},  {false, false}, {false, false}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(p.Milliseconds(), 9u * 16u);
}

TEST(ReplayTest, TheEndOfTheReplayHoldsF12) {
    HeadlessPlatform p = Make("frames 1\n");
    p.BeginFrame();
    EXPECT_FALSE(Down(p, key::kF12));
    p.BeginFrame();
    EXPECT_TRUE(Down(p, key::kF12));
    EXPECT_EQ(p.ForcedExitCode(), -1);
}

TEST(ReplayTest, UntilWaitsForATraceLineAndTimesOutWithExitCode4) {
    HeadlessPlatform p = Make("until page 3 5\npress ENTER\n");
    p.BeginFrame();
    p.Trace("page", "2");
    p.BeginFrame();
    EXPECT_FALSE(Down(p, key::kEnter));
    p.Trace("page", "3");
    p.BeginFrame();
    EXPECT_TRUE(Down(p, key::kEnter));

    HeadlessPlatform late = Make("until never 3\n");
    for (int i = 0; i < 4; ++i) {
        late.BeginFrame();
    }
    EXPECT_EQ(late.ForcedExitCode(), HeadlessPlatform::kExitUntilTimeout);
    EXPECT_TRUE(Down(late, key::kF12));
}

TEST(ReplayTest, MaxFramesEndsTheRunWithExitCode2) {
    HeadlessOptions options;
    options.maxFrames = 2;
    HeadlessPlatform p = Make("frames 100\n", options);
    p.BeginFrame();
    p.BeginFrame();
    EXPECT_EQ(p.ForcedExitCode(), -1);
    p.BeginFrame();
    EXPECT_EQ(p.ForcedExitCode(), HeadlessPlatform::kExitMaxFrames);
    EXPECT_TRUE(Down(p, key::kF12));
}

TEST(ReplayTest, MessageBoxesTakeTheQueuedAnswerIfTheBoxHasItElseTheDefault) {
    HeadlessPlatform p = Make("answer yes\nanswer retry\nanswer no\n");
    p.BeginFrame();
    EXPECT_EQ(p.MessageBox(u"q", u"c", mb::kYesNo | mb::kDefButton2), IDYES);
    // "retry" is no button of a yes/no box: the default button answers.
    EXPECT_EQ(p.MessageBox(u"q", u"c", mb::kYesNo | mb::kDefButton2), IDNO);
    EXPECT_EQ(p.MessageBox(u"q", u"c", mb::kYesNoCancel), IDNO);
    EXPECT_EQ(p.MessageBox(u"q", u"c", mb::kAbortRetryIgnore | mb::kDefButton3), IDIGNORE);
    EXPECT_EQ(p.MessageBox(u"q", u"c", mb::kOk), IDOK);
}

TEST(ReplayTest, ClickMovesTheCursorAndTypeQueuesCharacters) {
    HeadlessPlatform p = Make("click 10 20\ntype a\xe3\x81\x82\nwheel -2\n");
    p.BeginFrame();
    RawInput in;
    p.ReadInput(in);
    EXPECT_TRUE(in.down[key::kMouseLeft]);
    EXPECT_EQ(in.mouseX, 10);
    EXPECT_EQ(in.mouseY, 20);
    p.BeginFrame();
    p.BeginFrame();
    p.ReadInput(in);
    EXPECT_EQ(in.wheel, -240);
    p.ReadInput(in);
    EXPECT_EQ(in.wheel, 0);
    WindowMessage m;
    ASSERT_TRUE(p.NextMessage(m));
    EXPECT_EQ(m.value, u'a');
    ASSERT_TRUE(p.NextMessage(m));
    EXPECT_EQ(m.value, u'あ');
    EXPECT_FALSE(p.NextMessage(m));
}

TEST(ReplayTest, ShotWritesThePresentedFrameAsAnOpaque800x600Png) {
    HeadlessOptions options;
    options.shotsDir = ::testing::TempDir();
    HeadlessPlatform p = Make("frames 1\nshot velmor_shot_test\n", options);
    std::vector<uint8_t> picture(800 * 600 * 4, 0);
    picture[0] = 0x30; // B
    picture[2] = 0x10; // R
    picture[3] = 0xFF; // T: fully transparent, which the shot ignores
    p.BeginFrame();
    p.Present(picture.data(), 800 * 4, {0, 0, 1, 1});
    p.BeginFrame();
    std::string path = options.shotsDir + "velmor_shot_test.png";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    EXPECT_EQ(png_get_image_width(png, info), 800u);
    EXPECT_EQ(png_get_image_height(png, info), 600u);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
    std::vector<uint8_t> row(800 * 3);
    png_read_row(png, row.data(), nullptr);
    EXPECT_EQ(row[0], 0x10);
    EXPECT_EQ(row[2], 0x30);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    std::remove(path.c_str());
}

} // namespace
} // namespace velmor
