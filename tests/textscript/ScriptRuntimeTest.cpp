#include "ScriptTestUtil.h"

#include "act/ActTask.h"
#include "act/Wait.h"
#include "misc/InputState.h"
#include "textscript/ScriptRandom.h"
#include "textscript/ScriptRunState.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace velmor::TextScript::test {
namespace {

using ::testing::ElementsAre;

// A group whose nodes write what they do: page breaks as "pN" (as the game's pages
// do, they set the current page), messages as their text, where "中断N" raises the
// abort code N, "失敗" a resource error and "待つ" hands a three-frame task over.
// What a handed-over task writes: its runs, the skip and its end.
struct TaskLog {
    std::vector<std::string>& trace;
    int left = 0; // runs still needed
};

constexpr size_t kTraceLimit = 100000;

class TraceGroup : public ScriptStateGroup {
public:
    std::vector<std::string> trace;
    TaskLog log{trace};
    int finished = 0;
    NodePtr CreateNode() override;
    void Finish() override { ++finished; }
};

// A task of the pool that ends after three runs, or at once when told to skip.
int CountdownTask(ActTask* task, int message, ActTask*, void*) {
    auto& log = *static_cast<TaskLog*>(task->data);
    switch (message) {
    case kActCreate:
        log.left = 3;
        break;
    case kActRun:
        log.trace.push_back("task " + std::to_string(log.left));
        if (--log.left == 0) {
            task->state = kActFinished;
        }
        break;
    case kActSkip:
        log.trace.push_back("skip");
        task->state = kActFinished;
        break;
    case kActDestroy:
        log.trace.push_back("freed");
        break;
    default:
        break;
    }
    return 0;
}

class TraceNode : public ScriptStateNode {
public:
    using ScriptStateNode::ScriptStateNode;
    ScriptStateNode* Execute() override {
        auto& group = static_cast<TraceGroup&>(*Group());
        if (Kind() == kind::kPageBreak) {
            RunState().currentPage = Page();
            group.trace.push_back("p" + std::to_string(Page()));
            if (group.trace.size() > kTraceLimit) {
                // A loop that steps no frame would never end: fail instead of hanging.
                RaiseError(u"test", 1, ExceptionHandleT::kError, nullptr, u"endless");
            }
        } else if (Kind() == kind::kMessage) {
            std::string text = Utf16ToUtf8(Arg(0));
            group.trace.push_back(text);
            if (text.rfind("中断", 0) == 0) {
                throw ScriptException(static_cast<ScriptAbort>(text.back() - '0'));
            }
            if (text == "失敗") {
                RaiseError(u"dxdraw/dxdraw", 1, ExceptionHandleT::kError, nullptr, u"missing");
            }
            if (text == "待つ") {
                group.SetCurrentTask(MakeAct(CountdownTask, &group.log));
            }
            if (text == "一コマ") {
                GetDoFrameHook()(); // a command that waits one frame itself
            }
        }
        return ScriptStateNode::Execute();
    }
};

NodePtr TraceGroup::CreateNode() {
    return MakeNode<TraceNode>();
}

// The frame step of the tests: counts frames and, when asked, throws in a given
// frame what a menu command or the quit key would.
int g_frames = 0;
int g_throwInFrame = 0;
void (*g_throw)() = nullptr;
void CountFrame() {
    if (++g_frames == g_throwInFrame) {
        g_throw();
    }
}
void ThrowTitle() {
    throw ScriptException(ScriptAbort::Title);
}
void ThrowQuit() {
    RaiseError(u"main", 1, ExceptionHandleT::kQuit, nullptr, u"quit");
}
void ThrowScriptError() {
    RaiseScriptError(7, u"壊れた");
}

class ScriptRuntimeTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        RunState() = ScriptRunState();
        StartActPool();
        SetDoFrameHook(CountFrame);
        GetInputState() = InputState();
        g_frames = 0;
        g_throwInFrame = 0;
    }
    void TearDown() override {
        SetDoFrameHook(nullptr);
        GetInputState() = InputState();
    }

    std::unique_ptr<TraceGroup> Load(std::string_view script, std::string_view iv = "") {
        auto g = std::make_unique<TraceGroup>();
        ReadJumpTables(*g, Sjis(iv), u"iv.txt");
        Compile(*g, Sjis(script), u"run.txt");
        ClearVariables(LiveVariables());
        return g;
    }
    // Runs and gives the error report as "SOURCE(LINE): MESSAGE", or the result: "0" the
    // run ended by itself, "1" back to the title, "2" a load.
    static std::string RunResult(TraceGroup& g, int32_t start = -1) {
        try {
            switch (g.Run(start)) {
            case ScriptAbort::Title:
                return "1";
            case ScriptAbort::Load:
                return "2";
            default:
                return "0";
            }
        } catch (const ExceptionHandleT& e) {
            return Utf16ToUtf8(e.Source()) + "(" + std::to_string(e.Line()) +
                   "): " + Utf16ToUtf8(e.Message());
        }
    }
};

TEST_F(ScriptRuntimeTest, RunsFromTheFirstNodeAndFollowsJumps) {
    auto g = Load(".JMP X\nあ\n\n.LAB X\nい\n");
    EXPECT_EQ(RunResult(*g), "0");
    EXPECT_THAT(g->trace, ElementsAre("p1", "い"));
    EXPECT_EQ(g->finished, 1);

    auto flat = Load("あ\n.DOF\nい\n");
    RunState().currentPage = 7;
    EXPECT_EQ(RunResult(*flat), "0");
    EXPECT_EQ(RunState().currentPage, 0) << "no page break: page 0 for the whole run";
}

TEST_F(ScriptRuntimeTest, ResumesAfterTheNumberedPageBreak) {
    auto g = Load("一\n\n二\n\n三\n\n四\n");
    EXPECT_EQ(RunResult(*g, 3), "0");
    EXPECT_THAT(g->trace, ElementsAre("四"));
    EXPECT_EQ(RunState().currentPage, 3);
    EXPECT_EQ(RunResult(*g, 4), "run.txt(4): 再開できるページが見つかりません");
    EXPECT_EQ(g->finished, 1) << "an error report does not finish the run";
}

TEST_F(ScriptRuntimeTest, VariableCommands) {
    auto g = Load(".PST A = 5\n.PST A - 7\n.PJP A < 0 L\nない\n\n.LAB L\n"
                  ".PJP X = 0 M\nない\n\n.LAB M\n.PST B + 2147483647\n.PST B + 1\n"
                  ".PST C = 9\n.RSP C\n");
    EXPECT_EQ(RunResult(*g), "0");
    EXPECT_THAT(g->trace, ElementsAre("p1", "p2"));
    EXPECT_EQ(EvaluateOperand(u"A", 0), -2);
    EXPECT_EQ(EvaluateOperand(u"B", 0), INT32_MIN);
    EXPECT_EQ(EvaluateOperand(u"C", 99), 0);
    EXPECT_EQ(FindVariable(LiveVariables(), u"X"), nullptr) << "comparing does not create";

    auto bad = Load("\n\n.PST A = B\n");
    EXPECT_EQ(RunResult(*bad), "run.txt(4): 数値を指定してください。");
}

TEST_F(ScriptRuntimeTest, ResetByInitial) {
    auto g = Load(".RST a\n");
    for (auto name : {u"A", u"ABC", u"A010", u"B010"}) {
        SetVariable(LiveVariables(), name, 3);
    }
    g->Run(-1);
    EXPECT_EQ(EvaluateOperand(u"ABC", 0) + EvaluateOperand(u"A010", 0), 0);
    EXPECT_EQ(EvaluateOperand(u"B010", 0), 3);
    auto x = Load(".RSX A\n");
    for (auto name : {u"A", u"B010", u"C"}) {
        SetVariable(LiveVariables(), name, 3);
    }
    x->Run(-1);
    EXPECT_EQ(EvaluateOperand(u"A", 0), 3);
    EXPECT_EQ(EvaluateOperand(u"B010", 0) + EvaluateOperand(u"C", 0), 0);
}

TEST_F(ScriptRuntimeTest, ClearMessageRunIsOneStep) {
    auto g = Load(".CLM あ\n.CLM い\n.CLM う\n\nえ\n");
    // Only the first .CLM of the run executes; the base does nothing with it.
    int executed = 0;
    for (ScriptStateNode* n = g->First(); n; n = n->Execute()) {
        executed += n->Kind() == kind::kClearMessage;
    }
    EXPECT_EQ(executed, 1);
    EXPECT_THAT(g->trace, ElementsAre("p1", "え"));
}

TEST_F(ScriptRuntimeTest, ReplayModeSkipsSettingAndComparing) {
    auto g = Load(".PST A = 5\n.PJP A = 0 L\nある\n\n.LAB L\n");
    RunState().replayMode = true;
    g->Run(-1);
    EXPECT_EQ(EvaluateOperand(u"A", 0), 0);
    EXPECT_THAT(g->trace, ElementsAre("ある", "p1"));
}

TEST_F(ScriptRuntimeTest, RandomGeneratorSequenceAndRandomJump) {
    SetScriptRandomState(1);
    std::vector<int32_t> draws;
    for (int i = 0; i < 4; ++i) {
        draws.push_back(ScriptRandom());
    }
    EXPECT_THAT(draws, ElementsAre(41, 18467, 6334, 26500));

    SetScriptRandomState(1); // as at start-up: the first .RJP takes its third target
    auto g = Load(".RJP A\n.RJP B\n.RJP C\n\n.LAB A\nえー\n\n.LAB B\nびー\n\n.LAB C\nしー\n");
    EXPECT_EQ(RunResult(*g), "0");
    EXPECT_THAT(g->trace, ElementsAre("p3", "しー"));

    for (auto script : {".RJP A\n.RJP B\nあ\n\n.LAB A\n", ".RJP A\n.RJP A\n.RJP A\n.RJP A\n"}) {
        auto bad = Load(script);
        EXPECT_EQ(RunResult(*bad), "run.txt(2): RJP: ジャンプ先を３つ指定してください。");
    }
}

TEST_F(ScriptRuntimeTest, JudgeBlocksAndJumpTableFallBack) {
    std::string iv = "L0\nL1\nL2\nL3\n";
    for (int i = 4; i < 20; ++i) {
        iv += "L" + std::to_string(i) + "\n";
    }
    iv += "#3\nFAIL\nN == 1\n#3\nHOLD\nN == 0\nM <= 0\n#4\nGONE\n";
    std::string script = ".IVG K\n";
    for (auto label : {"HOLD", "L0", "L3", "L19"}) {
        script += std::string("\n.LAB ") + label + "\n着" + label + "\n.END\n";
    }
    struct Case {
        int32_t k;
        const char* result;
        const char* reached;
    } cases[] = {{3, "0", "着HOLD"},
                 {-1, "0", "着L19"},
                 {-20, "0", "着L0"},
                 {5, "run.txt(2): ラベルが見つかりません。[L5]", ""},
                 {4, "run.txt(2): ラベルが見つかりません。[GONE]", ""},
                 {20, "run.txt(2): ラベルが見つかりません。[]", ""},
                 {-21, "run.txt(2): ラベルが見つかりません。[]", ""}};
    for (const Case& c : cases) {
        auto g = Load(script, iv);
        SetVariable(LiveVariables(), u"K", c.k);
        std::string result = RunResult(*g);
        EXPECT_EQ(result, c.result) << c.k;
        EXPECT_EQ(g->trace.size() > 1 ? g->trace[1] : "", c.reached) << c.k;
    }
    // The holding block's variables were registered by Prepare; with N = 1 the first
    // block wins.
    auto g = Load(".PST N = 1\n.IVG 3\n\n.LAB FAIL\n失敗した\n", iv);
    EXPECT_EQ(RunResult(*g), "0");
    EXPECT_THAT(g->trace, ElementsAre("p1", "失敗した"));
    EXPECT_NE(FindVariable(LiveVariables(), u"M"), nullptr);

    auto none = Load(".IVG 3\n\n.LAB L3\n三\n", iv + "M >> 5\n");
    SetVariable(LiveVariables(), u"N", 2);
    EXPECT_EQ(RunResult(*none), "0");
    EXPECT_THAT(none->trace, ElementsAre("p1", "三"));
}

TEST_F(ScriptRuntimeTest, LabelWithoutPageBreakReportsTheJumpLine) {
    auto g = Load("\n.JMP X\nあ\n.LAB X\n");
    EXPECT_EQ(RunResult(*g), "run.txt(3): ラベルの直前にページ区切りがありません");
    auto missing = Load(".JMP NOWHERE\n");
    EXPECT_EQ(RunResult(*missing), "run.txt(2): ラベルが見つかりません。[NOWHERE]");
}

TEST_F(ScriptRuntimeTest, AbortsAndResourceErrors) {
    // A resource error inside a command is reported as the engine's error it is, never a
    // quiet end that looks like success; like a script error it does not finish the run.
    struct Case {
        const char* message;
        const char* result;
        bool snapshot;
        int finished;
    } cases[] = {{"中断0", "1", true, 1},
                 {"中断1", "2", true, 1},
                 {"中断2", "0", false, 1},
                 {"中断3", "0", false, 1},
                 {"失敗", "dxdraw/dxdraw(1): missing", false, 0}};
    for (const Case& c : cases) {
        ClearVariables(SnapshotStore());
        auto g = Load(std::string(".PST V = 4\n") + c.message + "\n.PST V = 5\n");
        EXPECT_EQ(RunResult(*g), c.result) << c.message;
        EXPECT_EQ(g->finished, c.finished) << c.message;
        EXPECT_EQ(EvaluateOperand(u"V", 0), 4);
        EXPECT_EQ(FindVariable(SnapshotStore(), u"V") != nullptr, c.snapshot) << c.message;
    }
}

TEST_F(ScriptRuntimeTest, DrivesHandedOverTasksFrameByFrame) {
    auto g = Load("待つ\n.DOF\n");
    EXPECT_EQ(RunResult(*g), "0");
    EXPECT_THAT(g->trace, ElementsAre("待つ", "task 3", "task 2", "task 1", "freed"));
    EXPECT_EQ(g_frames, 3);
    EXPECT_EQ(g->CurrentTask(), nullptr);

    // Left Ctrl and 0x40000 hurry the task on after its first frame; the other skip
    // keys of the waits do not.
    struct Case {
        uint32_t held;
        bool skips;
    } cases[] = {{0x10000, true}, {0x40000, true}, {0x20000, false}, {kClickBits, false}};
    for (const Case& c : cases) {
        GetInputState().held = c.held;
        auto run = Load("待つ\n");
        EXPECT_EQ(RunResult(*run), "0");
        std::vector<std::string> expected = {"待つ", "task 3", "skip", "freed"};
        if (!c.skips) {
            expected = {"待つ", "task 3", "task 2", "task 1", "freed"};
        }
        EXPECT_EQ(run->trace, expected) << std::hex << c.held;
    }
}

TEST_F(ScriptRuntimeTest, EveryEndOfARunFreesTheRunningTask) {
    // Thrown during the task's second frame: the task is freed before the run ends.
    struct Case {
        void (*raise)();
        const char* result;
        bool snapshot;
    } cases[] = {{ThrowTitle, "1", true},
                 {ThrowQuit, "main(1): quit", false}, // the quit marker passes on
                 {ThrowScriptError, "run.txt(7): 壊れた", false}};
    for (const Case& c : cases) {
        ClearVariables(SnapshotStore());
        g_frames = 0;
        g_throwInFrame = 2;
        g_throw = c.raise;
        auto g = Load(".PST V = 1\n待つ\n\nその後\n");
        EXPECT_EQ(RunResult(*g), c.result);
        EXPECT_THAT(g->trace, ElementsAre("待つ", "task 3", "task 2", "freed")) << c.result;
        EXPECT_EQ(g->CurrentTask(), nullptr);
        EXPECT_EQ(FindVariable(SnapshotStore(), u"V") != nullptr, c.snapshot) << c.result;
    }

    SetDoFrameHook(nullptr); // no frame step: the run ends with the error instead of hanging
    auto g = Load("待つ\n");
    EXPECT_EQ(RunResult(*g), "textscript(27): Script: no frame step installed");
    EXPECT_THAT(g->trace, ElementsAre("待つ", "task 3", "freed"));
    EXPECT_EQ(g->finished, 0);
}

// A loop that never waits still steps a frame every kNodesPerFrame commands, so the
// quit key ends it; commands that step frames themselves get no extra ones.
TEST_F(ScriptRuntimeTest, ALoopWithoutWaitsStillStepsFramesThatCanEndIt) {
    // Three commands a pass, the page break first: the passes begun in three frames' worth.
    constexpr int kPassesIn3Frames = (3 * ScriptStateGroup::kNodesPerFrame + 2) / 3;
    struct Case {
        const char* script;
        int quitFrame;
        const char* counted; // the trace entry of each pass
        int passes;
    } cases[] = {
        {"\n.LAB L\n.JMP L\n", 3, "p1", kPassesIn3Frames},
        {"\n.LAB L\n一コマ\n.JMP L\n", 5000, "一コマ", 5000},
    };
    for (const Case& c : cases) {
        g_frames = 0;
        g_throwInFrame = c.quitFrame;
        g_throw = ThrowQuit;
        auto g = Load(c.script);
        EXPECT_EQ(RunResult(*g), "main(1): quit"); // the quit marker ends the run and passes on
        EXPECT_EQ(g_frames, c.quitFrame);
        EXPECT_EQ(std::count(g->trace.begin(), g->trace.end(), c.counted), c.passes) << c.script;
    }
}

TEST_F(ScriptRuntimeTest, TasksGoBackToThePool) {
    for (int i = 0; i < 200; ++i) {
        g_frames = 0;
        g_throwInFrame = i % 2;
        g_throw = ThrowTitle;
        auto g = Load("待つ\n");
        g->Run(-1);
    }
    // A task handed over outside a run is freed when another replaces it, and when
    // its group goes.
    std::vector<std::string> outside;
    TaskLog outsideLog{outside};
    {
        auto g = Load("");
        g->SetCurrentTask(MakeAct(CountdownTask, &g->log));
        g->SetCurrentTask(MakeAct(CountdownTask, &outsideLog));
        EXPECT_THAT(g->trace, ElementsAre("freed"));
        EXPECT_TRUE(outside.empty());
    }
    EXPECT_THAT(outside, ElementsAre("freed"));
    // Every record came back: all 112 can be made again.
    for (int i = 0; i < kActRecords - kActLevels; ++i) {
        MakeAct(nullptr, nullptr);
    }
    EXPECT_EQ(RaisedError([] { MakeAct(nullptr, nullptr); }), "224: MakeACT: Empty Memory!!");
}

} // namespace
} // namespace velmor::TextScript::test
