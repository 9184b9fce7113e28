/*
 * Checks the error helpers: RaiseError and RaiseScriptError throw with their texts cut to fixed
 * lengths, DebugPrint cuts each line, and Assert turns replayed ignore, retry and abort answers
 * into return values or a thrown error.
 */
#include "misc/Error.h"
#include "misc/Debug.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

namespace velmor {
namespace {

TEST(ErrorTest, FieldsAreCutToTheirLimits) {
    std::u16string longText(300, u'字');
    try {
        // Source and formatted message are both 300 characters; each comes back cut to 255.
        RaiseError(longText, 12, ExceptionHandleT::kQuit, &longText, u"%s!", longText);
        ADD_FAILURE() << "RaiseError must raise";
    } catch (const ExceptionHandleT& e) {
        EXPECT_EQ(e.Source(), longText.substr(0, 255));
        EXPECT_EQ(e.Message(), longText.substr(0, 255));
        EXPECT_EQ(e.Line(), 12);
        EXPECT_EQ(e.Pointer(), &longText);
        EXPECT_TRUE(e.IsQuit());
    }
    try {
        RaiseScriptError(9, u"%s", std::u16string(2000, u'x'));
        ADD_FAILURE() << "RaiseScriptError must raise";
    } catch (const TextScript::ScriptError2& e) {
        EXPECT_EQ(e.Line(), 9);
        // A 2000-character formatted message comes back as 1023.
        EXPECT_EQ(e.Message().size(), 1023u);
    }
}

TEST(ErrorTest, DebugLinesAreCutAt127Characters) {
    ::testing::internal::CaptureStderr();
    // The first line has no newline and is cut to 127 characters, so the second print follows it
    // directly in the captured output.
    DebugPrint(u"%s", std::u16string(200, u'あ'));
    DebugPrint(u"%s(%d): Compile Error: %s\n", u"s.txt", 3, u"x");
    std::string out = ::testing::internal::GetCapturedStderr();
    std::string first = Utf16ToUtf8(std::u16string(127, u'あ'));
    EXPECT_EQ(out, first + "s.txt(3): Compile Error: x\n");
}

TEST(ErrorTest, AssertionAnswers) {
    std::string error;
    auto replay = ParseReplay("answer ignore\nanswer retry\nanswer abort\n", error);
    ASSERT_TRUE(replay);
    HeadlessPlatform platform({}, *replay);
    SetPlatform(&platform);
    platform.PollEvents();
    // Each call takes the next replayed answer in order: ignore returns 1, retry returns 0, and
    // abort throws.
    EXPECT_EQ(Assert("a == b", "dxdraw/dxsurface.cpp", 10), 1);
    EXPECT_EQ(Assert("a == b", "dxdraw/dxsurface.cpp", 10, "more"), 0);
    try {
        Assert("p", "act.cpp", 5, "extra");
        ADD_FAILURE() << "abort must raise";
    } catch (const ExceptionHandleT& e) {
        EXPECT_EQ(e.Source(), u"misc");
        EXPECT_EQ(e.Line(), 55);
        EXPECT_EQ(e.Message(), u"Assert(p);\nFile act.cpp, line 5.  extra");
    }
    SetPlatform(nullptr);
}

} // namespace
} // namespace velmor
