#include "script/screens/SceneReplay.h"

#include "lib/Format.h"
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

constexpr int kResultLoad = 2;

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

// Replay mode and the window menu's replay items for the length of a replay, also when
// it ends by an error or by quitting.
class ReplayMode {
public:
    explicit ReplayMode(GameSession& session) : m_session(session) { Set(true); }
    ~ReplayMode() { Set(false); }
    ReplayMode(const ReplayMode&) = delete;
    ReplayMode& operator=(const ReplayMode&) = delete;

private:
    void Set(bool on) {
        m_session.play.sceneReplay = on;
        TextScript::RunState().replayMode = on;
        if (m_session.hooks.sceneReplayMenus) {
            m_session.hooks.sceneReplayMenus(on);
        }
    }

    GameSession& m_session;
};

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
    if (Replay(Session(), entry.flag) >= kResultLoad) {
        Clear();
        throw ScriptException(ScriptException::kLoad);
    }
}

int SceneReplay::Replay(GameSession& session, std::u16string_view flag) {
    TextScript::ScriptStateGroup* group = TextScript::RunState().currentGroup;
    if (!group) {
        return 0;
    }
    const int32_t start = ScenePage(*group, flag);
    TraceEvent("replay", Utf16ToUtf8(flag));
    int result = 0;
    {
        ReplayMode mode(session);
        session.scene = SceneState{};
        result = group->Run(start);
    }
    TraceEvent("replay-end", std::to_string(result));
    return result;
}

void ShowSceneReplay(GameSession& session) {
    SceneReplay screen(session);
    screen.Run();
}

} // namespace velmor
