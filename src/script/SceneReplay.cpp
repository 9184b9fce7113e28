/*
 * Builds the scene replay on ThumbnailPages. RowOf unlocks an entry when the running group's scene
 * list holds its flag, and Open replays it. Replay finds the page of the scene's label, resets
 * SceneState and runs the group from that page inside a ReplayMode scope, which switches replay
 * mode and its menus on and off. A result of kResultLoad or more clears the screen and throws the
 * load exception.
 */
#include "script/SceneReplay.h"

#include "lib/Format.h"
#include "lib/Text.h"
#include "misc/Debug.h"
#include "misc/Error.h"
#include "script/GameHooks.h"
#include "script/PlayState.h"
#include "script/SceneState.h"
#include "script/ScriptStateGroup_App.h"
#include "script/ScriptTrace.h"
#include "script/TitleScreen.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptRunState.h"
#include "textscript/ScriptStateNode.h"

namespace velmor {

namespace {

// Run results of 2 and above mean a load was chosen.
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
    ReplayMode() { Set(true); }
    ~ReplayMode() { Set(false); }
    ReplayMode(const ReplayMode&) = delete;
    ReplayMode& operator=(const ReplayMode&) = delete;

private:
    // Writes both replay flags and the menu hook together; the destructor turns them off again
    // even when the run throws.
    static void Set(bool on) {
        GetPlayState().sceneReplay = on;
        TextScript::RunState().replayMode = on;
        if (Hooks().sceneReplayMenus) {
            Hooks().sceneReplayMenus(on);
        }
    }
};

const NameList& UnlockedScenes() {
    static const NameList none;
    // When there is no current group, or it is not a ScriptStateGroup_App, the list is empty and
    // every scene stays locked.
    auto* group = dynamic_cast<ScriptStateGroup_App*>(TextScript::RunState().currentGroup);
    return group ? group->SceneList() : none;
}

} // namespace

SceneReplay::SceneReplay() : ThumbnailPages(u"sceneplay", u"title/s_") {}

// The title music is restarted each time a page is built.
void SceneReplay::BuildingPage(size_t) {
    PlayTitleMusic();
}

int32_t SceneReplay::RowOf(size_t page, size_t entry) const {
    const SceneReplayLayout& layout = Layout();
    // With FirstIndex(page) at 8, unlocked entry 2 is row 10; a locked entry gets Total().
    return IsSceneUnlocked(UnlockedScenes(), layout.pages[page][entry].flag)
               ? layout.FirstIndex(page) + int32_t(entry)
               : layout.Total();
}

void SceneReplay::Open(const SceneReplayLayout::Entry& entry) {
    if (Replay(entry.flag) >= kResultLoad) {
        Clear();
        throw ScriptException(ScriptException::kLoad);
    }
}

int SceneReplay::Replay(std::u16string_view flag) {
    TextScript::ScriptStateGroup* group = TextScript::RunState().currentGroup;
    // With no group there is nothing to run, and the result is 0, as if the scene ended by itself.
    if (!group) {
        return 0;
    }
    const int32_t start = ScenePage(*group, flag);
    TraceEvent("replay", Utf16ToUtf8(flag));
    int result = 0;
    {
        ReplayMode mode;
        // The scene state is reset so the replay does not start from the screen state of the game
        // that was playing.
        GetSceneState() = SceneState{};
        // The block closes before the end trace, so replay mode is already off by then.
        result = group->Run(start);
    }
    TraceEvent("replay-end", std::to_string(result));
    return result;
}

void ShowSceneReplay() {
    SceneReplay screen;
    screen.Run();
}

} // namespace velmor
