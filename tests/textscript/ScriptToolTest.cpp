/*
 * Runs the built velmor-script through RunTool on fixture files under the test data folder and
 * checks exit codes and output lines, with standard error coming last as "ERR " lines. The dump,
 * dump-iv, run, check and routes commands are covered. The exit codes seen are 0 on success, 1 for
 * script, runtime and output failures or an absent file, and 2 for usage errors: no file,
 * --max-steps=0 and an unknown --format. Each call is a fresh process, so no state passes from one
 * call to the next.
 */
#include "ScriptTestUtil.h"
#include "ToolRun.h"

#include "textscript/ScriptRandom.h"

#include <gmock/gmock.h>

namespace velmor::TextScript::test {
namespace {

using ::testing::ElementsAre;

// The folder comes from the build's VELMOR_TEST_DATA; the trailing slash lets file names be
// appended directly.
const std::string kData = std::string(VELMOR_TEST_DATA) + "/textscript/data/";

TEST(ScriptToolTest, DumpPrintsNodesWithEscapedText) {
    ToolResult r = RunTool("dump " + kData + "run.txt");
    EXPECT_EQ(r.code, 0);
    ASSERT_GE(r.lines.size(), 4u);
    // Dump columns are tab-separated: line, kind, operator (empty when none), page, then the
    // arguments; backslash, tab and line feed inside text print as \\, \t and \n.
    EXPECT_EQ(r.lines[0], "3\t1\t\t0\tあい\\\\\\tう\\n続き");
    EXPECT_EQ(r.lines[1], "4\t34\t\t1");
    EXPECT_EQ(r.lines[3], "6\t9\t=\t0\tA\t5");
    EXPECT_EQ(r.lines.back(), "23\t0\t\t0");
}

TEST(ScriptToolTest, DumpIvPrintsTablesAndBlocks) {
    ToolResult r = RunTool("dump-iv " + kData + "iv.txt");
    EXPECT_EQ(r.code, 0);
    // Twenty jump-table entries J 0 to 19 (index, label, text, which may be empty), then judge
    // block B 0 and its condition line C.
    ASSERT_EQ(r.lines.size(), 22u);
    EXPECT_EQ(r.lines[0], "J\t0\tFIN\t終わり");
    EXPECT_EQ(r.lines[19], "J\t19\tLAST\t");
    EXPECT_EQ(r.lines[20], "B\t0\tY\t1");
    EXPECT_EQ(r.lines[21], "C\tB\t=\t1");
}

TEST(ScriptToolTest, RunPrintsPagesAndVariables) {
    // A = -2 jumps to NEG; the first draw of the generator takes the third target, Z;
    // with B = 1 judge block 0 holds and jumps to Y, with B = 2 the jump table's entry
    // 0 ends the run.
    SetScriptRandomState(1); // the tool is a fresh process; this only documents it
    ToolResult r = RunTool("run " + kData + "run.txt");
    EXPECT_EQ(r.code, 0);
    EXPECT_THAT(r.lines, ElementsAre("page 1", "page 2", "page 5", "page 4", "page 5", "page 6",
                                     "VAR\tA\t-2", "VAR\tB\t2"));
    ToolResult resumed =
        RunTool("run " + kData + "run.txt --iv=" + kData + "iv.txt --start-page=5");
    EXPECT_THAT(resumed.lines, ElementsAre("page 4", "page 5", "page 6", "VAR\tB\t2"));
    ToolResult missing = RunTool("run " + kData + "run.txt --start-page=9");
    EXPECT_EQ(missing.code, 1);
    EXPECT_THAT(missing.lines,
                ElementsAre("ERR run.txt(9): Runtime Error: 再開できるページが見つかりません"));
}

TEST(ScriptToolTest, CompileErrorsAndUsage) {
    for (auto command : {"dump ", "run "}) {
        ToolResult r = RunTool(command + kData + "bad.txt");
        EXPECT_EQ(r.code, 1);
        EXPECT_THAT(r.lines, ElementsAre("ERR bad.txt(2): Compile Error: コマンド名が違います。",
                                         "ERR bad.txt(2): コマンド名が違います。"));
    }
    // No file is a usage error, 2; --help succeeds with 0; a file that is not there fails with 1.
    EXPECT_EQ(RunTool("dump").code, 2);
    EXPECT_EQ(RunTool("dump --help").code, 0);
    EXPECT_EQ(RunTool("dump " + kData + "absent.txt").code, 1);
}

TEST(ScriptToolTest, RunEndsAnEndlessLoopAtTheStepLimitNamingTheJump) {
    auto with = [](const std::string& count) {
        return "ERR loop.txt(4): Runtime Error: no end after " + count +
               " commands; the jump on this line closes the loop";
    };
    ToolResult r = RunTool("run " + kData + "loop.txt");
    EXPECT_EQ(r.code, 1);
    ASSERT_FALSE(r.lines.empty());
    // With no --max-steps the limit is 1000000 commands.
    EXPECT_EQ(r.lines.back(), with("1000000"));
    ToolResult few = RunTool("run " + kData + "loop.txt --max-steps=7");
    EXPECT_EQ(few.code, 1);
    // Seven steps allow three page prints before the limit stops the run.
    EXPECT_THAT(few.lines, ElementsAre("page 1", "page 1", "page 1", with("7")));
    EXPECT_EQ(RunTool("run " + kData + "loop.txt --max-steps=0").code, 2);
}

TEST(ScriptToolTest, OutputThatCannotBeWrittenIsAFailure) {
    for (auto command : {"dump ", "run "}) {
        // The shell that popen starts applies the redirection; /dev/full fails every write with
        // "No space left on device", and the tool must report it and exit 1 instead of 0.
        ToolResult r = RunTool(command + kData + "run.txt >/dev/full");
        EXPECT_EQ(r.code, 1) << command;
        EXPECT_THAT(
            r.lines,
            ElementsAre("ERR velmor-script: cannot write the output: No space left on device"))
            << command;
    }
}

TEST(ScriptToolTest, CheckWarnsOfLoopsThatNoPageWaitStops) {
    // A loop through a message waits on its page break; the counting loop can end; the
    // plain jump and the jump table's entry 1 loop for ever.
    ToolResult r = RunTool("check " + kData + "loops");
    // The warnings come in line order, each on a loop's closing jump, and the note about
    // system.saf comes after them from standard error.
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.lines,
                ElementsAre("_start.txt(8): warning: the jump on this line goes back with "
                            "no page wait on the way; only its conditions end the loop",
                            "_start.txt(11): warning: endless loop: the jump on this line "
                            "goes back, and no page wait, choice or ending lies on the way",
                            "_start.txt(14): warning: endless loop: the jump on this line "
                            "goes back, and no page wait, choice or ending lies on the way",
                            "ERR velmor-script: no system.saf in '" + kData +
                                "loops': only the scripts are checked"));
}

TEST(ScriptToolTest, CheckReportsEveryLabelProblem) {
    // Every problem is listed, not only the first, from both _start.txt and iv.txt, in file and
    // line order.
    ToolResult r = RunTool("check " + kData + "game");
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.lines, ElementsAre("_start.txt(3): ラベルが見つかりません。[NOWHERE]",
                                     "_start.txt(4): RJP: ジャンプ先を３つ指定してください。",
                                     "_start.txt(7): ラベルの直前にページ区切りがありません",
                                     "iv.txt(2): ラベルが見つかりません。[GONE]",
                                     "iv.txt(23): ラベルが見つかりません。[NOTHERE]",
                                     "ERR velmor-script: no system.saf in '" + kData +
                                         "game': only the scripts are checked"));
    EXPECT_EQ(RunTool("check " + kData).code, 1) << "no script folder or archive there";
}

// The story's graph of a small game: a choice, a condition, a random pick, a judge block
// with and without conditions, the route buttons, the three endings, a label no path
// reaches and a way to a label that is not there.
TEST(ScriptToolTest, RoutesDrawsTheStoryAndWhatNoPathReaches) {
    // The text form lists each label with its jumps indented beneath and their reasons in
    // brackets; unreached labels are marked, a jump to a missing label gets a note, and summary
    // lines follow a blank line.
    ToolResult text = RunTool("routes --game=" + kData + "routes");
    EXPECT_EQ(text.code, 0);
    EXPECT_THAT(text.lines,
                ElementsAre("(start)", "  -> LEFT  [choice 左へ行く]",
                            "  -> RIGHT  [choice 右へ行く]", "LEFT", "  -> BONUS  [if K == 1]",
                            "  -> MEET", "BONUS", "  -> ROUTE_A  [judge: K >= 1]",
                            "  -> ROUTE_B  [judge: otherwise]", "RIGHT", "  -> MEET  [random]",
                            "  -> MEET  [random]", "  -> BONUS  [random]", "MEET",
                            "  -> ROUTE_A  [route 1: K >= 1]", "  -> ROUTE_B  [route 1: otherwise]",
                            "  -> ROUTE_B  [route 2]", "ROUTE_A", "  -> END GOOD", "ROUTE_B",
                            "  -> END1 BAD", "LOST  (not reached)", "  -> NOWHERE  [if K == 9]",
                            "     (no such label)", "  -> END2 NEVER", "",
                            "endings reached: END GOOD, END1 BAD",
                            "endings no path reaches: END2 NEVER", "labels no path reaches: LOST"));

    // Here the folder is a plain argument instead of --game; the dot form draws unreached nodes
    // dashed and gray and a missing label red.
    ToolResult dot = RunTool("routes " + kData + "routes --format=dot");
    EXPECT_EQ(dot.code, 0);
    ASSERT_FALSE(dot.lines.empty());
    EXPECT_EQ(dot.lines.front(), "digraph story {");
    EXPECT_EQ(dot.lines.back(), "}");
    EXPECT_THAT(dot.lines, ::testing::IsSupersetOf(
                               {"  \"LOST\" [style=dashed, color=gray];",
                                "  \"END2 NEVER\" [shape=doubleoctagon, style=dashed, color=gray];",
                                "  \"NOWHERE\" [color=red, fontcolor=red, label=\"NOWHERE (no such "
                                "label)\"];",
                                "  \"MEET\" -> \"ROUTE_A\" [label=\"route 1: K >= 1\"];"}));

    // An unknown format is a usage error.
    EXPECT_EQ(RunTool("routes " + kData + "routes --format=svg").code, 2);
    EXPECT_EQ(RunTool("routes " + kData).code, 1) << "no script folder or archive there";
}

} // namespace
} // namespace velmor::TextScript::test
