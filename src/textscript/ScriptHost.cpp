#include "textscript/ScriptHost.h"

#include "lib/ScopeExit.h"
#include "misc/Debug.h"
#include "misc/Error.h"
#include "textscript/JumpTables.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptRunState.h"
#include "textscript/VariableStore.h"

namespace velmor::TextScript {

namespace {

// The line of a missing script's error, in the engine's own numbering.
constexpr int32_t kLineScriptMissing = 2977;

constexpr std::u16string_view kJumpTableFile = u"iv.txt";
constexpr std::u16string_view kPrologueLabel = u"PRSK";

// Steps 2 to 7 of a pass: everything that may raise.
ScriptAbort RunSteps(ScriptStateGroup& group, std::u16string_view name, ScriptAbort start,
                     ScriptHost& host) {
    std::string iv = LoadScriptText(host.ScriptArchive(), kJumpTableFile);
    std::string script = LoadScriptText(host.ScriptArchive(), name);
    CompileScriptTexts(group, iv, name, script);
    host.BeginScript();
    RunState().prologueSkip = false;
    bool load = start == ScriptAbort::Load;
    if (!load) {
        switch (host.ShowTitle()) {
        case TitleChoice::Again:
            return ScriptAbort::Title;
        case TitleChoice::Quit:
            return ScriptAbort::None;
        case TitleChoice::Load:
            load = true;
            break;
        case TitleChoice::NewGame:
            break;
        }
    }
    host.BeginGame();
    const std::optional<int32_t> page = load ? host.LoadChosenSave() : NewGameStartPage(group);
    if (!page) {
        return ScriptAbort::Title;
    }
    RunState().replayMode = false;
    const ScriptAbort result = group.Run(*page);
    if (EvaluateOperand(u"REPR", 0) != 0) {
        host.SetPrologueSeen();
    }
    // A group that keeps no pages to go back to cannot step back: its run has ended.
    return result == ScriptAbort::StepBack ? ScriptAbort::None : result;
}

} // namespace

std::unique_ptr<ScriptStateGroup> ScriptHost::MakeGroup() {
    return std::make_unique<ScriptStateGroup>();
}

std::string LoadScriptText(IArchive* archive, std::u16string_view name) {
    ComPtr<ICompressedFile> file = archive ? archive->OpenCompressedFile(name) : nullptr;
    if (!file) {
        RaiseError(u"script/scr_gui", kLineScriptMissing, ExceptionHandleT::kError, nullptr,
                   u"Script: file not found '%s'", name);
    }
    int64_t size = file->GetSize();
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    uint64_t decoded = file->Decompress(text.data());
    // A member that does not decode reads as the text the decoder gave, an empty one
    // when it gave none, so a damaged member never stops the start; the game then ends without a
    // word, so the debug output names the member.
    if (decoded != text.size()) {
        DebugPrint(decoded == 0 ? u"Script: '%s' does not decode; it reads as an empty text\n"
                                : u"Script: '%s' does not decode in full; its end is missing\n",
                   name);
        text.resize(decoded < text.size() ? static_cast<size_t>(decoded) : 0);
    }
    // The compiler reads up to the first 0 byte; std::string ends with one.
    return text;
}

void CompileScriptTexts(ScriptStateGroup& group, std::string_view ivText, std::u16string_view name,
                        std::string_view scriptText) {
    ReadJumpTables(group, ivText, kJumpTableFile);
    Compile(group, scriptText, name);
    // The compiler registered the script's variables; the run starts from none.
    ClearVariables(LiveVariables());
}

int32_t NewGameStartPage(ScriptStateGroup& group) {
    if (!RunState().prologueSkip) {
        return -1;
    }
    RunState().prologueSkip = false;
    try {
        ScriptStateNode* page = FindLabel(group, kPrologueLabel);
        return page ? page->Page() : -1;
    } catch (const ScriptError2&) {
        return -1;
    }
}

ScriptAbort RunScriptFile(std::u16string_view name, ScriptAbort start, ScriptHost& host) {
    std::unique_ptr<ScriptStateGroup> group = host.MakeGroup();
    RunState().currentGroup = group.get();
    ScopeExit leave([] { RunState().currentGroup = nullptr; });
    ScopeExit end([&] { host.EndScript(); }); // while the group is still the current one
    try {
        return RunSteps(*group, name, start, host);
    } catch (const ExceptionHandleT& e) {
        if (e.IsQuit()) {
            return ScriptAbort::None;
        }
        throw;
    }
}

} // namespace velmor::TextScript
