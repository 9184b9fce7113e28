/*
 * Dispatches each compiled script node to a handler chosen by its kind, through a member-function
 * table built once. Kinds with no entry go to the base node's Execute. Handlers reach the game's
 * session through the owning ScriptStateGroup_App, and the screen through the session; a command
 * that runs with no screen raises an engine error. Most handlers update the session's scene state
 * and records, hand drawing or sound to GameScreen or SoundCues, and return Next(). A page break
 * can jump to a label instead, an end throws a return to the title, and a scene end in a replay
 * returns null.
 */
#include "script/story/ScriptStateNode_App.h"

#include "act/Wait.h"
#include "lib/ScopeExit.h"
#include "lib/Text.h"
#include "misc/Error.h"
#include "misc/Settings.h"
#include "script/core/GameSession.h"
#include "script/core/ScriptTrace.h"
#include "script/core/SoundCues.h"
#include "script/story/ChoiceMenu.h"
#include "script/story/EndingSequence.h"
#include "script/story/GameSaves.h"
#include "script/story/GameScreen.h"
#include "script/story/MessageWindow.h"
#include "script/story/PageWait.h"
#include "script/story/RouteSelection.h"
#include "script/story/ScriptStateGroup_App.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptRunState.h"
#include "textscript/VariableStore.h"

#include <array>
#include <string>

namespace velmor {

namespace {

using TextScript::ScriptStateNode;

// The source name that the no-screen error reports, together with kLineNoScreen.
constexpr std::u16string_view kSource = u"script/scr_gui";
// The line of the error of a command that finds no screen, in the engine's own numbering.
constexpr int32_t kLineNoScreen = 1722;
// Milliseconds RunEnd waits after the end fade, before the credits or the return to the title.
constexpr int32_t kEndHoldMs = 3000;
// Passed to ComposeCharacter so that a CHR command (kWhichChr) is told apart from a CHL one
// (kWhichChl).
constexpr int kWhichChr = 3;
constexpr int kWhichChl = 4;
constexpr size_t kGroupChars = 3; // an album entry: the first characters of a GRP name

// Copies the text and maps each character through AsciiUpper. It is used for voice names in the
// history and for scene flags.
std::u16string Upper(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        c = AsciiUpper(c);
    }
    return out;
}

// False for a null neighbour, so Prev() and Next() at either end of the script can be tested
// without a separate check.
bool IsKind(const ScriptStateNode* node, uint8_t nodeKind) {
    return node && node->Kind() == nodeKind;
}

} // namespace

TextScript::NodePtr ScriptStateGroup_App::CreateNode() {
    return MakeNode<ScriptStateNode_App>();
}

// The static_cast relies on the node's group being a ScriptStateGroup_App, the group whose
// CreateNode makes these nodes.
GameSession& ScriptStateNode_App::Session() const {
    return static_cast<const ScriptStateGroup_App&>(*Group()).Session();
}

// Session().screen is null when no run has put up a screen. The error then reports kSource and
// kLineNoScreen.
GameScreen& ScriptStateNode_App::Screen() const {
    GameScreen* screen = Session().screen;
    if (!screen) {
        RaiseError(kSource, kLineNoScreen, ExceptionHandleT::kError, nullptr,
                   u"Script: no screen for the command");
    }
    return *screen;
}

ScriptStateNode_App::Handler ScriptStateNode_App::HandlerFor(uint8_t nodeKind) {
    // A function-local static, built on the first call. Entries that are not assigned stay null,
    // so an unlisted kind, or any kind past kLast, goes to the base class. The three end kinds
    // share RunEnd.
    static const std::array<Handler, TextScript::kind::kLast + 1> table = [] {
        std::array<Handler, TextScript::kind::kLast + 1> t{};
        t[TextScript::kind::kMessage] = &ScriptStateNode_App::RunMessage;
        t[TextScript::kind::kPageBreak] = &ScriptStateNode_App::RunPageBreak;
        t[kind::kGrp] = &ScriptStateNode_App::RunGrp;
        t[kind::kChr] = &ScriptStateNode_App::RunChr;
        t[kind::kChl] = &ScriptStateNode_App::RunChl;
        t[kind::kMusic] = &ScriptStateNode_App::RunMusic;
        t[kind::kVoice] = &ScriptStateNode_App::RunVoice;
        t[kind::kSceneFlag] = &ScriptStateNode_App::RunSceneFlag;
        t[kind::kWindowOff] = &ScriptStateNode_App::RunWindowOff;
        t[kind::kEnd] = &ScriptStateNode_App::RunEnd;
        t[kind::kEnd1] = &ScriptStateNode_App::RunEnd;
        t[kind::kEnd2] = &ScriptStateNode_App::RunEnd;
        t[kind::kSceneEnd] = &ScriptStateNode_App::RunSceneEnd;
        t[kind::kFlash] = &ScriptStateNode_App::RunFlash;
        // Every kind from kEffect1Once through kEffect2Stop shares RunEffect, which works out the
        // channel and action from the kind's value. This needs the effect kinds to be consecutive.
        for (uint8_t k = kind::kEffect1Once; k <= kind::kEffect2Stop; ++k) {
            t[k] = &ScriptStateNode_App::RunEffect;
        }
        t[kind::kChoice] = &ScriptStateNode_App::RunChoice;
        t[kind::kRouteSelect] = &ScriptStateNode_App::RunRouteSelect;
        return t;
    }();
    return nodeKind < table.size() ? table[nodeKind] : nullptr;
}

ScriptStateNode* ScriptStateNode_App::Execute() {
    Handler handler = HandlerFor(Kind());
    if (!handler) {
        return ScriptStateNode::Execute();
    }
    try {
        return (this->*handler)();
    } catch (TextScript::ScriptError2& e) {
        // Errors are reported on the line of the command that ran; a choice names the line
        // of the item chosen itself.
        if (Kind() != kind::kChoice) {
            e.SetLine(Line());
        }
        throw;
    }
}

std::u16string ScriptStateNode_App::PairedVoice() const {
    // Prev() is checked first, so with voices on both sides the history gets the previous one's
    // name.
    const ScriptStateNode* voice = IsKind(Prev(), kind::kVoice)   ? Prev()
                                   : IsKind(Next(), kind::kVoice) ? Next()
                                                                  : nullptr;
    if (!voice || voice->Arg(0) == u"00") {
        return {};
    }
    return Upper(voice->Arg(0));
}

void ScriptStateNode_App::PlayPairedVoices() {
    const uint8_t op = Op();
    // While the voices run, this node reads as kPairing. RunVoice's neighbour test therefore finds
    // no message beside the voice and cues it instead of skipping it. The ScopeExit restores
    // kMessage with the same Op, even if a voice throws.
    SetKind(kind::kPairing, op);
    ScopeExit restore([this, op] { SetKind(TextScript::kind::kMessage, op); });
    // With a voice on both sides the second replaces the first.
    if (IsKind(Prev(), kind::kVoice)) {
        Prev()->Execute();
    }
    if (IsKind(Next(), kind::kVoice)) {
        Next()->Execute();
    }
}

ScriptStateNode* ScriptStateNode_App::RunMessage() {
    GameScreen& screen = Screen();
    // Any pending screen change is flushed first. Then the window opens and the paired voices
    // start, all before the text is typed.
    screen.FlushScreenChange();
    screen.Window().Open();
    PlayPairedVoices();
    GameSession& session = Session();
    GameRecords& records = session.records;
    // The names are substituted once, so the trace, the outlets, the history and the window all
    // get the same string.
    std::u16string text = SubstituteNames(Arg(0), records.names[0], records.names[1]);
    TraceEvent("text", Quoted(text));
    const std::u16string voice = PairedVoice();
    // The voice flag is true only when a voice is paired and voices are enabled in the settings.
    session.outlets.Message(text, !voice.empty() && GetSettings().enableVoice != 0);
    records.history.Append(text, voice);
    session.pages.ShowsText(); // a page with text is one a step back returns to
    // The page has text to wait for, also when a menu request cuts the typing short.
    ScopeExit shown([&session] { session.play.textShown = true; });
    screen.Window().ShowText(text);
    return Next();
}

ScriptStateNode* ScriptStateNode_App::RunPageBreak() {
    GameScreen& screen = Screen();
    // The ending page's wait runs before the variables are snapshot and the new page is recorded.
    // Example: break 5 runs its wait, remembers page 5 and aims the skip button at break 6.
    RunPageWait(Session(), screen, Page(), true);
    TextScript::SnapshotVariables();
    TextScript::RunState().currentPage = Page();
    TraceEvent("page", std::to_string(Page()));
    RememberPageStart(Session(), Page());
    // The page that begins ends at the next page break, numbered one more.
    ShowSkipButton(Session(), screen.Window(), Page() + 1);
    std::u16string label;
    // A jump the session holds replaces Next(). The screen goes plain black and the run continues
    // at the label; a label that is not found raises a script error on this node's line.
    if (Session().TakeJump(label)) {
        screen.ShowPlain(GameScreen::kBlack);
        ScriptStateNode* target = TextScript::FindLabel(*Group(), label);
        if (!target) {
            RaiseScriptError(Line(), u"ラベルが見つかりません。[%s]", label);
        }
        return target;
    }
    return Next();
}

ScriptStateNode* ScriptStateNode_App::RunGrp() {
    const std::u16string_view name = Arg(0);
    TraceEvent("grp", Utf16ToUtf8(name));
    GameScreen& screen = Screen();
    GameSession& session = Session();
    SceneState& scene = session.scene;
    // BLACK and WHITE, in any ASCII case, are plain screens rather than pictures. They fade unless
    // the display speed setting is 1 or skip is on, in which case they appear at once. They also
    // reset the scene's background and characters.
    const bool black = EqualsIgnoreAsciiCase(name, u"BLACK");
    if (black || EqualsIgnoreAsciiCase(name, u"WHITE")) {
        if (GetSettings().displaySpeed != 1 && session.play.skip == 0) {
            black ? screen.FadeToBlack() : screen.FadeToWhite();
        } else {
            screen.ShowPlain(black ? GameScreen::kBlack : GameScreen::kWhite);
        }
        scene.background = {};
        scene.background.kind = black ? SceneState::kBlack : SceneState::kWhite;
        scene.characters = {};
        return Next();
    }
    // Any other name is a picture. The scene records it and drops its characters, and the drawing
    // is left as a pending transition for a later flush, such as RunMessage's.
    scene.background.kind = SceneState::kPicture;
    scene.background.SetName(name);
    scene.characters = {};
    if (!name.empty()) {
        // Only the first kGroupChars characters go to the album, so "ABC12" and "ABC34" are one
        // entry, "ABC". substr keeps a shorter name whole, and an empty name adds nothing.
        session.records.album.Add(name.substr(0, kGroupChars));
    }
    screen.ComposeGrp(name);
    screen.SetTransition(GameScreen::kPending);
    return Next();
}

ScriptStateNode* ScriptStateNode_App::RunChr() {
    const std::u16string_view code = Arg(0);
    TraceEvent("chr", Utf16ToUtf8(code));
    GameScreen& screen = Screen();
    SceneState& scene = Session().scene;
    // A CHR picture stands in for the background: the scene records its code as kCharacters and
    // clears the character layer. CHL, below, sets only that layer (kind 1) and leaves the
    // background as it was.
    scene.background.kind = SceneState::kCharacters;
    scene.background.SetName(code);
    scene.characters = {};
    screen.ComposeCharacter(code, kWhichChr);
    screen.SetTransition(GameScreen::kPending);
    return Next();
}

ScriptStateNode* ScriptStateNode_App::RunChl() {
    const std::u16string_view code = Arg(0);
    TraceEvent("chl", Utf16ToUtf8(code));
    GameScreen& screen = Screen();
    SceneState& scene = Session().scene;
    scene.characters.kind = 1;
    scene.characters.SetName(code);
    screen.ComposeCharacter(code, kWhichChl);
    screen.SetTransition(GameScreen::kPending);
    return Next();
}

ScriptStateNode* ScriptStateNode_App::RunFlash() {
    Screen().Flash(TextScript::EvaluateOperand(Arg(0), 0));
    return Next();
}

ScriptStateNode* ScriptStateNode_App::RunWindowOff() {
    Screen().Window().Close();
    // Cleared together with the window, mirroring RunMessage, which sets it once text is shown.
    Session().play.textShown = false;
    return Next();
}

ScriptStateNode* ScriptStateNode_App::RunSceneFlag() {
    const std::u16string name = Upper(Arg(0));
    TraceEvent("scene", Utf16ToUtf8(name));
    Session().records.scenes.Add(name);
    return Next();
}

ScriptStateNode* ScriptStateNode_App::RunEnd() {
    // END and END2 show the credits and END1 does not. In every case the run ends by throwing a
    // return to the title after the fade and a kEndHoldMs hold, so no node after this one runs.
    const bool credits = Kind() != kind::kEnd1;
    TraceEvent("end", Kind() == kind::kEnd ? "END" : credits ? "END2" : "END1");
    Screen().FadeOutForEnd();
    WaitTime(kEndHoldMs, 0);
    if (credits) {
        ShowEnding(Session());
    }
    throw ScriptException(ScriptAbort::Title);
}

ScriptStateNode* ScriptStateNode_App::RunSceneEnd() {
    // Outside a scene replay the command does nothing. In a replay the page wait runs with false
    // where page breaks pass true, the variables are snapshot, and null is returned.
    if (!Session().play.sceneReplay) {
        return Next();
    }
    RunPageWait(Session(), Screen(), Page(), false);
    TextScript::SnapshotVariables();
    return nullptr;
}

ScriptStateNode* ScriptStateNode_App::RunChoice() {
    return RunChoiceMenu(Session(), *this);
}

ScriptStateNode* ScriptStateNode_App::RunRouteSelect() {
    return RunRouteSelection(Session(), *this);
}

ScriptStateNode* ScriptStateNode_App::RunMusic() {
    Session().sounds.CueMusic(Arg(0));
    return Next();
}

ScriptStateNode* ScriptStateNode_App::RunVoice() {
    // A voice beside a message plays with the message.
    const bool besideMessage =
        IsKind(Prev(), TextScript::kind::kMessage) || IsKind(Next(), TextScript::kind::kMessage);
    if (!besideMessage) {
        Session().sounds.CueVoice(Arg(0));
    }
    return Next();
}

ScriptStateNode* ScriptStateNode_App::RunEffect() {
    // Within a channel the kinds go once, with-flag, stop. Example: kEffect2Once + 1 gives channel
    // 2 and offset 1, which cues with true; offset 0 cues with false, and any other offset stops
    // the channel.
    const int channel = Kind() <= kind::kEffect1Stop ? 1 : 2;
    const uint8_t first = channel == 1 ? kind::kEffect1Once : kind::kEffect2Once;
    SoundCues& sounds = Session().sounds;
    switch (Kind() - first) {
    case 0:
        sounds.CueEffect(channel, Arg(0), false);
        break;
    case 1:
        sounds.CueEffect(channel, Arg(0), true);
        break;
    default:
        sounds.StopEffect(channel);
        break;
    }
    return Next();
}

} // namespace velmor
