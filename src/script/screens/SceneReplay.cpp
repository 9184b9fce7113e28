#include "script/screens/SceneReplay.h"

#include "lib/Format.h"
#include "lib/ScopeExit.h"
#include "lib/Text.h"
#include "misc/Debug.h"
#include "misc/Error.h"
#include "script/core/GameSession.h"
#include "script/core/ScriptTrace.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptRunState.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/ScriptStateNode.h"

namespace velmor {

namespace {

// The page of the label `flag`, or the script error of a missing one, reported as every
// runtime error is.
int32_t ScenePage(TextScript::ScriptStateGroup& group, std::u16string_view flag) {
    try {
        TextScript::ScriptStateNode* start = TextScript::FindLabel(group, flag);
        if (!start) {
            throw TextScript::ScriptError2(0, Format(u"ラベルが見つかりません。[%s]", flag));
        }
        return start->Page();
    } catch (const TextScript::ScriptError2& e) {
        DebugPrint(u"%s(%d): Runtime Error: %s\n", group.ScriptName(), e.Line(), e.Message());
        RaiseError(group.ScriptName(), e.Line(), ExceptionHandleT::kError, nullptr, u"%s",
                   e.Message());
    }
}

// Replay mode and the window menu's replay items, on for the length of a replay.
void SetReplayMode(GameSession& session, bool on) {
    session.play.sceneReplay = on;
    TextScript::RunState().replayMode = on;
    if (session.hooks.sceneReplayMenus) {
        session.hooks.sceneReplayMenus(on);
    }
}

// A replay's result as the trace shows it: 0 ended, 1 back to the replay screen, 2 and
// more a load (2 + the list index of the save).
int TracedResult(const GameSession& session, ScriptAbort result) {
    switch (result) {
    case ScriptAbort::Title:
        return 1;
    case ScriptAbort::Load:
        return 2 + session.loadSlot;
    default:
        return 0;
    }
}

} // namespace

SceneReplay::SceneReplay(GameSession& session)
    : ThumbnailPages(session, u"sceneplay", u"title/s_") {}

void SceneReplay::BuildingPage(size_t) {
    Session().sounds.PlayScreenMusic(Session().config.titleMusic);
}

int32_t SceneReplay::RowOf(size_t page, size_t entry) const {
    const SceneReplayLayout& layout = Layout();
    return IsSceneUnlocked(Session().records.scenes, layout.pages[page][entry].flag)
               ? layout.FirstIndex(page) + int32_t(entry)
               : layout.Total();
}

void SceneReplay::Open(const SceneReplayLayout::Entry& entry) {
    if (Replay(Session(), entry.flag) == ScriptAbort::Load) {
        Clear();
        throw ScriptException(ScriptAbort::Load);
    }
}

ScriptAbort SceneReplay::Replay(GameSession& session, std::u16string_view flag) {
    TextScript::ScriptStateGroup* group = TextScript::RunState().currentGroup;
    if (!group) {
        return ScriptAbort::None;
    }
    const int32_t start = ScenePage(*group, flag);
    TraceEvent("replay", Utf16ToUtf8(flag));
    ScriptAbort result = ScriptAbort::None;
    {
        // Also when the replay ends by an error or by quitting.
        SetReplayMode(session, true);
        ScopeExit normal([&] { SetReplayMode(session, false); });
        session.scene = SceneState{};
        result = group->Run(start);
    }
    TraceEvent("replay-end", std::to_string(TracedResult(session, result)));
    return result;
}

void ShowSceneReplay(GameSession& session) {
    SceneReplay screen(session);
    screen.Run();
}

} // namespace velmor
