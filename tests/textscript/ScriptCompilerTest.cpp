#include "ScriptTestUtil.h"

#include <gmock/gmock.h>

namespace velmor::TextScript::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

class ScriptCompilerTest : public ScriptTest {};

TEST_F(ScriptCompilerTest, BlankAndCommentRunsMakeOnePageBreakWithLinesAndNumbers) {
    auto g = CompileUtf8("あいう\n\n\n\n.jmp start\n// note\n//// line\n＃ コメント\n\n"
                         "えお\n");
    EXPECT_THAT(Nodes(*g), ElementsAre("2 1 _ 0 [あいう]", "5 34 _ 1 []", "6 15 _ 0 [START]",
                                       "11 34 _ 2 []", "11 1 _ 0 [えお]", "11 0 _ 0 []"));
}

TEST_F(ScriptCompilerTest, MessageContinuationLines) {
    // A line that begins with a Japanese character, the full-width number sign too,
    // goes on with the message; a blank or an ASCII character ends it.
    auto g = CompileUtf8("一行目\n二行目\n＃三行目\n .LAB X\n四\r\n.DOF\n");
    EXPECT_EQ(Nodes(*g)[0], "4 1 _ 0 [一行目\n二行目\n＃三行目]");
    EXPECT_EQ(Nodes(*g)[2], "6 1 _ 0 [四]");
    EXPECT_EQ(CompileError("一行目\n二行目\nABC\n"), "3: syntax error");
}

TEST_F(ScriptCompilerTest, CommandShapesAndOperands) {
    auto g = CompileUtf8(".GRP 1a\n.Grp bg01 Fade\n.PST A - 1\n.pjp a < 10 l1\n.END\n"
                         ".END1 x\n.SEL L1 はい\n.RMS テキスト\n@v001\n.RST a\n.RSX 1\n.DOF\n"
                         ".s2m\n");
    EXPECT_THAT(Nodes(*g), ElementsAre("2 2 _ 0 [1|A]", "3 2 _ 0 [BG01|FADE]", "4 9 - 0 [A|1]",
                                       "5 17 < 0 [A|10|L1]", "6 27 _ 0 []", "7 28 _ 0 [X]",
                                       "8 10 _ 0 [L1|はい]", "9 11 _ 0 [テキスト]",
                                       "10 14 _ 0 [V001]", "11 19 _ 0 [A]", "12 20 _ 0 [1]",
                                       "13 23 _ 0 []", "14 41 _ 0 []", "14 0 _ 0 []"));
}

TEST_F(ScriptCompilerTest, Errors) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {".MAKEMENU x\n", "1: コマンド名が違います。"},
        {"\n\n.RST AB\n", "4: 変数名は１文字にして下さい"},
        {".JMP X", "1: syntax error"},       // a command on the last line, no line break
        {"////comment", "1: syntax error"},  // a comment line needs its line end too
        {".5\n", "1: syntax error"},         // a number word alone is no statement
        {".JMP\n", "2: syntax error"},       // the missing word: the line end is not a word
        {".PST A * 1\n", "1: syntax error"}, // not an operator
        {".PJP A + 1 L\n", "1: syntax error"},
        {"/x\n", "1: syntax error"},
        {".GRP a b c\n", "1: syntax error"},
        {"ｱｲｳ\n", "1: syntax error"}, // half-width kana are not lead bytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompileError(c.script), c.error) << c.script;
    }
}

TEST_F(ScriptCompilerTest, EndsAndHeaders) {
    // A message is the one statement that may end the text without a line break.
    EXPECT_THAT(Nodes(*CompileUtf8("あ")), ElementsAre("1 1 _ 0 [あ]", "1 0 _ 0 []"));
    EXPECT_THAT(Nodes(*CompileUtf8("")), ElementsAre("1 0 _ 0 []"));
    // Text after the first 0 byte is not read; a text that begins with 0 is read from
    // byte 128 on, and a shorter one is empty.
    ScriptStateGroup g1;
    Compile(g1, std::string(".DOF\n\0.JMP", 11), u"t");
    EXPECT_THAT(Nodes(g1), ElementsAre("2 23 _ 0 []", "2 0 _ 0 []"));
    ScriptStateGroup g2;
    Compile(g2, std::string(128, '\0') + ".TOF\n", u"t");
    EXPECT_THAT(Nodes(g2), ElementsAre("2 24 _ 0 []", "2 0 _ 0 []"));
    ScriptStateGroup g3;
    Compile(g3, std::string(5, '\0'), u"t");
    EXPECT_EQ(g3.Count(), 1u);
}

TEST_F(ScriptCompilerTest, BrokenShiftJisStaysInItsOwnMessage) {
    // A lead byte without its trail byte, at a line's end and inside a line: each bad
    // byte is replaced and the neighbouring messages keep their own text.
    ScriptStateGroup g;
    Compile(g, Sjis("あ") + "\x82\n\n" + Sjis("い") + "\x81\x20" + Sjis("う") + "\n\n" + Sjis("え"),
            u"t");
    std::vector<std::string> texts;
    for (const ScriptStateNode* n = g.First(); n; n = n->Next()) {
        if (n->Kind() == kind::kMessage) {
            texts.push_back(Utf16ToUtf8(n->Arg(0)));
        }
    }
    EXPECT_THAT(texts, ElementsAre("あ・", "い・ う", "え"));
}

TEST_F(ScriptCompilerTest, RegistersVariablesOfStatements) {
    CompileUtf8(".PST A = 1\n.PJP B < C L\n.PJP 5 = 6 L\n.RSP D\n.DON E\n.RST F\n");
    std::vector<std::string> names;
    for (const auto& [key, r] : LiveVariables()) {
        names.push_back(Utf16ToUtf8(r.name));
    }
    EXPECT_THAT(names, UnorderedElementsAre("A", "B", "C", "D", "E"));
}

TEST_F(ScriptCompilerTest, FindLabel) {
    auto g = CompileUtf8("あ\n\n.LAB Start\n.LAB Start\nい\n.LAB x\n\n.lab START\n");
    ScriptStateNode* page = FindLabel(*g, u"start");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Page(), 1);
    EXPECT_EQ(FindLabel(*g, u"none"), nullptr);
    try {
        FindLabel(*g, u"X");
        ADD_FAILURE() << "a label after a message must be refused";
    } catch (const ScriptError2& e) {
        EXPECT_EQ(e.Line(), 7);
        EXPECT_EQ(e.Message(), u"ラベルの直前にページ区切りがありません");
    }
}

TEST_F(ScriptCompilerTest, DeepScriptsStayWithinTheParserStack) {
    std::string script;
    for (int i = 0; i < 20000; ++i) {
        script += ".PST A + 1\n\n";
    }
    EXPECT_EQ(CompileUtf8(script)->Count(), 40001u);
}

} // namespace
} // namespace velmor::TextScript::test
