/*
 * Tests RunScriptFile driven through a host that logs each callback, over a directory archive made
 * fresh for each test. The shown runs call the host in this order: BeginScript, then ShowTitle
 * unless the run starts as a load, then BeginGame, then SetPrologueSeen or LoadChosenSave, and
 * EndScript last. EndScript also comes after a missing file, a compile error or a quit at the
 * title. Results are checked through the returned abort code, the live variables A and B, and the
 * shared run state.
 */
#include "ScriptTestUtil.h"

#include "archive/SafWriter.h"
#include "textscript/ScriptHost.h"
#include "textscript/ScriptRunState.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace velmor::TextScript::test {
namespace {

using ::testing::ElementsAre;

// A game whose steps are written down; the title's answer and the slot's page are set
// by the test.
class RecordingHost : public ScriptHost {
public:
    // The host keeps a plain pointer and takes no reference, so the archive must outlive it; here
    // the fixture's ComPtr or a local one holds it.
    explicit RecordingHost(IArchive* archive) : m_archive(archive) {}
    IArchive* ScriptArchive() override { return m_archive; }
    void BeginScript() override {
        // The count is taken as BeginScript is called; each test expects the live store to be
        // empty by then.
        steps.push_back("begin vars=" + std::to_string(LiveVariables().Size()));
    }
    TitleChoice ShowTitle() override {
        steps.push_back("title");
        // The skip request is set in the shared run state before ShowTitle returns, so the runner
        // reads it after the title; the run clears it again.
        RunState().prologueSkip = skipPrologue;
        if (quitAtTitle) {
            // The quit marker is thrown out of ShowTitle, yet RunScriptFile returns None and
            // EndScript is still logged.
            RaiseError(u"main", 1, ExceptionHandleT::kQuit, nullptr, u"quit");
        }
        return title;
    }
    void BeginGame() override { steps.push_back("game"); }
    std::optional<int32_t> LoadChosenSave() override {
        steps.push_back("load " + std::to_string(chosenSlot));
        // The page is 2 whatever chosenSlot holds; chosenSlot only shows up in the log.
        return 2;
    }
    void SetPrologueSeen() override { steps.push_back("prologue seen"); }
    void EndScript() override {
        // The group is still set when EndScript runs, although RunState().currentGroup is null
        // once RunScriptFile returns.
        steps.push_back(std::string("end") + (RunState().currentGroup ? " with group" : ""));
    }

    std::vector<std::string> steps;
    TitleChoice title = TitleChoice::NewGame;
    int chosenSlot = 2;
    bool skipPrologue = false;
    bool quitAtTitle = false;

private:
    IArchive* m_archive;
};

class ScriptHostTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Resets prologueSkip, currentGroup and the rest of the shared run state, so nothing
        // carries over from an earlier test.
        RunState() = ScriptRunState();
        // The random seed and the test's name make the directory's name, so each test reads its
        // own files.
        m_dir =
            std::filesystem::temp_directory_path() /
            ("velmor-host-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        Write("iv.txt", "");
        // Page 1 sets the prologue flag, page 2 is the prologue skip's target.
        Write("_start.txt", ".PST A = 1\n\n.PST REPR = 1\n\n.LAB PRSK\n.PST B = 1\n");
        // Later Write calls replace _start.txt after the archive is made, and the next run reads
        // the new text.
        m_archive = CreateDirArchive(Utf8ToUtf16(m_dir.string()));
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(m_dir / name, std::ios::binary) << text;
    }

    std::filesystem::path m_dir;
    ComPtr<IArchive> m_archive;
};

TEST_F(ScriptHostTest, NewGameRunsFromTheFirstNodeAfterTheTitle) {
    RecordingHost host(m_archive.Get());
    EXPECT_EQ(RunScriptFile(u"_start.txt", ScriptAbort::Title, host), ScriptAbort::None);
    EXPECT_THAT(host.steps,
                ElementsAre("begin vars=0", "title", "game", "prologue seen", "end with group"));
    EXPECT_EQ(EvaluateOperand(u"A", 0), 1);
    // The run clears the group after EndScript has seen it.
    EXPECT_EQ(RunState().currentGroup, nullptr);
}

TEST_F(ScriptHostTest, TitleChoicesAndLoading) {
    RecordingHost again(m_archive.Get());
    again.title = TitleChoice::Again;
    // Again ends the run with Title, and BeginGame is never called.
    EXPECT_EQ(RunScriptFile(u"_start.txt", ScriptAbort::Title, again), ScriptAbort::Title);
    EXPECT_THAT(again.steps, ElementsAre("begin vars=0", "title", "end with group"));

    RecordingHost quit(m_archive.Get());
    quit.title = TitleChoice::Quit;
    EXPECT_EQ(RunScriptFile(u"_start.txt", ScriptAbort::Title, quit), ScriptAbort::None);

    // A load starts with the chosen slot 2 without the title; the slot's page 2 skips
    // pages 1 and 2.
    RecordingHost load(m_archive.Get());
    // Starting as a load skips ShowTitle: the log goes straight from begin to game.
    EXPECT_EQ(RunScriptFile(u"_start.txt", ScriptAbort::Load, load), ScriptAbort::None);
    EXPECT_THAT(load.steps, ElementsAre("begin vars=0", "game", "load 2", "end with group"));
    EXPECT_EQ(EvaluateOperand(u"A", 0), 0);
    EXPECT_EQ(EvaluateOperand(u"B", 0), 1);
}

TEST_F(ScriptHostTest, PrologueSkipStartsAtItsLabel) {
    RecordingHost host(m_archive.Get());
    host.skipPrologue = true;
    EXPECT_EQ(RunScriptFile(u"_start.txt", ScriptAbort::Title, host), ScriptAbort::None);
    // A stays 0 because the run starts at .LAB PRSK after page break 2, which skips the .PST A on
    // page 1.
    EXPECT_EQ(EvaluateOperand(u"A", 0), 0);
    EXPECT_EQ(EvaluateOperand(u"B", 0), 1);
    EXPECT_FALSE(RunState().prologueSkip);

    Write("_start.txt", ".PST A = 1\n.LAB PRSK\n"); // misplaced: start from the top
    RecordingHost misplaced(m_archive.Get());
    misplaced.skipPrologue = true;
    // PRSK has no page break before it here, so the skip is dropped and the run starts at the top,
    // setting A.
    EXPECT_EQ(RunScriptFile(u"_start.txt", ScriptAbort::Title, misplaced), ScriptAbort::None);
    EXPECT_EQ(EvaluateOperand(u"A", 0), 1);
}

TEST_F(ScriptHostTest, ErrorsCleanUpAndQuitEndsQuietly) {
    RecordingHost host(m_archive.Get());
    EXPECT_EQ(RaisedError([&] { RunScriptFile(u"_missing.txt", ScriptAbort::Title, host); }),
              "2977: Script: file not found '_missing.txt'");
    // Only EndScript is logged, because the missing file is found before BeginScript.
    EXPECT_THAT(host.steps, ElementsAre("end with group"));
    try {
        RunScriptFile(u"_missing.txt", ScriptAbort::Title, host);
        ADD_FAILURE() << "a missing script must raise";
    } catch (const ExceptionHandleT& e) {
        // The error is raised with this source name, not with the script's file name.
        EXPECT_EQ(e.Source(), u"script/scr_gui");
    }

    Write("_start.txt", ".BAD\n");
    RecordingHost bad(m_archive.Get());
    EXPECT_EQ(RaisedError([&] { RunScriptFile(u"_start.txt", ScriptAbort::Title, bad); }),
              "1: コマンド名が違います。");
    // A compile error also comes before BeginScript, and its message carries the script's line
    // number.
    EXPECT_THAT(bad.steps, ElementsAre("end with group"));

    Write("_start.txt", ".DOF\n");
    RecordingHost quit(m_archive.Get());
    quit.quitAtTitle = true;
    EXPECT_EQ(RunScriptFile(u"_start.txt", ScriptAbort::Title, quit), ScriptAbort::None);
    EXPECT_EQ(quit.steps.back(), "end with group");
}

// A script member whose data do not decode reads as an empty text, so the game ends
// as after an empty script; the debug output says which member it was.
TEST_F(ScriptHostTest, AMemberThatDoesNotDecodeIsNamedInTheDebugOutput) {
    SafNode root;
    root.isDir = true;
    for (const char* name : {"_start.txt", "iv.txt"}) {
        SafNode file;
        file.name = name;
        // The 400 line breaks give the script data that gets compressed; the empty iv.txt has
        // none.
        std::string text = name == std::string("iv.txt") ? "" : std::string(400, '\n');
        file.data.assign(text.begin(), text.end());
        root.children.push_back(file);
    }
    std::vector<uint8_t> saf;
    std::string error;
    ASSERT_TRUE(SafWriter(SafPackOptions{}).Build(root, saf, error)) << error;
    // The only encoded member is the script: its zlib header opens a 2048-byte sector.
    size_t header = 2048;
    while (header < saf.size() && saf[header] != 0x78) {
        header += 2048;
    }
    ASSERT_LT(header, saf.size());
    // 0x12 is not a valid first byte for a zlib stream, so the member fails to decode.
    saf[header] = 0x12;
    std::ofstream(m_dir / "script.saf", std::ios::binary)
        .write(reinterpret_cast<const char*>(saf.data()), std::streamsize(saf.size()));
    ComPtr<IArchive> archive = CreateSafArchive(Utf8ToUtf16((m_dir / "script.saf").string()));
    ASSERT_TRUE(archive);

    RecordingHost host(archive.Get());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunScriptFile(u"_start.txt", ScriptAbort::Title, host), ScriptAbort::None);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "Script: '_start.txt' does not decode; it reads as an empty text\n");
    EXPECT_THAT(host.steps, ElementsAre("begin vars=0", "title", "game", "end with group"));
}

} // namespace
} // namespace velmor::TextScript::test
