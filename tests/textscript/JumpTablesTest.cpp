/*
 * Tests how jump tables are read from Shift JIS text. The first twenty lines are label entries,
 * one per line even when a line is blank or only a comment. Judge blocks follow, each a "#number"
 * line, a label line and up to eight conditions. A condition is then evaluated against live
 * variables with signed comparison. Parse errors are reported by line number.
 */
#include "ScriptTestUtil.h"

#include <gmock/gmock.h>

namespace velmor::TextScript::test {
namespace {

using ::testing::ElementsAre;

class JumpTablesTest : public ScriptTest {};

// Twenty entry lines: a labelled entry with a trailing comment, a blank line and a comment-only
// line (entries 1 and 2, empty labels), an indented entry split at a tab, then L4 to L19.
std::string TwentyEntries() {
    std::string text = "start 始まり // 最初\n\n// only a comment\n  b_2\tにばん\n";
    for (int i = 4; i < 20; ++i) {
        text += "L" + std::to_string(i) + "\n";
    }
    return text;
}

// Renders each of the block's `count` conditions as "left op right", with "_" for operator zero,
// so stored one-character operators can be compared as text.
std::vector<std::string> Conditions(const JudgeBlock& b) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < b.count; ++i) {
        const IVJUDGECONDITION& c = b.conditions[static_cast<size_t>(i)];
        out.push_back(Utf16ToUtf8(c.left) + " " + (c.op ? std::string(1, char(c.op)) : "_") + " " +
                      Utf16ToUtf8(c.right));
    }
    return out;
}

TEST_F(JumpTablesTest, TwentyEntriesThenJudgeBlocks) {
    std::string iv = TwentyEntries() +
                     "\n// blocks\n#3 first\nlab_a rest\n a == 1\nb >> c\n"
                     "c >= 2\nd << 3\ne <= 4\nf <> 5\ng ?? 6\n\n#3\nlab_b\n#12\nend\n";
    ScriptStateGroup g;
    ReadJumpTables(g, Sjis(iv), u"iv.txt");
    const JumpTable& j = g.Jumps();
    EXPECT_EQ(j[0].label, u"START");
    EXPECT_EQ(j[0].description, u"始まり ");
    EXPECT_EQ(j[1].label, u"");
    EXPECT_EQ(j[2].label, u"");
    EXPECT_EQ(j[3].label, u"B_2");
    EXPECT_EQ(j[3].description, u"にばん");
    EXPECT_EQ(j[19].label, u"L19");
    ASSERT_EQ(g.Judges().size(), 3u);
    const JudgeBlock& b = g.Judges()[0];
    EXPECT_EQ(b.number, 3);
    EXPECT_EQ(b.label, u"LAB_A");
    EXPECT_THAT(Conditions(b),
                ElementsAre("A = 1", "B > C", "C ] 2", "D < 3", "E [ 4", "F ! 5", "G _ 6"));
    EXPECT_EQ(g.Judges()[1].label, u"LAB_B");
    EXPECT_EQ(g.Judges()[1].count, 0);
    EXPECT_EQ(g.Judges()[2].number, 12);
    EXPECT_EQ(g.Judges()[2].label, u"END");
}

TEST_F(JumpTablesTest, ShortFileLeavesEmptyEntries) {
    ScriptStateGroup g;
    // CRLF endings are accepted; entries past the text's end stay empty and no judge block is
    // read.
    ReadJumpTables(g, "A\r\nB", u"iv.txt");
    EXPECT_EQ(g.Jumps()[1].label, u"B");
    EXPECT_EQ(g.Jumps()[2].label, u"");
    EXPECT_TRUE(g.Judges().empty());
}

TEST_F(JumpTablesTest, Errors) {
    auto read = [](const std::string& text) {
        return RaisedError([&] {
            ScriptStateGroup g;
            ReadJumpTables(g, text, u"iv.txt");
        });
    };
    EXPECT_EQ(read(TwentyEntries() + "\n3 L\n"), "22: 書式が違います");
    std::string nine = TwentyEntries() + "#1\nL\n";
    for (int i = 0; i < 9; ++i) {
        nine += "A == 1\n";
    }
    EXPECT_EQ(read(nine), "31: 書式が違います") << "a ninth condition has no room";
}

TEST_F(JumpTablesTest, JudgeConditionsCompareSigned) {
    // N is -1, so "< 0" holds only under signed comparison; ] and [ are the inclusive forms, and
    // operator zero never holds.
    SetVariable(LiveVariables(), u"N", -1);
    struct Case {
        char op;
        const char16_t* right;
        bool holds;
    } cases[] = {{'=', u"N", true}, {'!', u"0", true}, {'<', u"0", true},  {'>', u"0", false},
                 {'[', u"N", true}, {']', u"N", true}, {']', u"0", false}, {0, u"N", false},
                 {'[', u"0", true}, {'=', u"X", false}};
    for (const Case& c : cases) {
        IVJUDGECONDITION condition{u"N", c.right, static_cast<uint8_t>(c.op)};
        EXPECT_EQ(ConditionHolds(condition), c.holds) << c.op << " " << Utf16ToUtf8(c.right);
    }
}

} // namespace
} // namespace velmor::TextScript::test
