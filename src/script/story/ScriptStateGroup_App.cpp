#include "script/story/ScriptStateGroup_App.h"

#include "act/Wait.h"
#include "lib/ScopeExit.h"
#include "misc/Error.h"
#include "script/core/GameSession.h"
#include "script/core/SoundCues.h"
#include "script/story/GameSaves.h"
#include "script/story/GameScreen.h"
#include "script/story/PageWait.h"

#include <algorithm>
#include <optional>

namespace velmor {

namespace {

// The frame that ends a run. A menu request it meets leaves the run the way it asked
// for when the run had ended by itself; otherwise it comes too late.
void StepLastFrame(ScriptAbort& result) {
    try {
        WaitFrames(1, 0);
    } catch (const ScriptException& e) {
        if (result == ScriptAbort::None &&
            (e.Reason() == ScriptAbort::Title || e.Reason() == ScriptAbort::Load)) {
            result = e.Reason();
        }
    }
}

} // namespace

ScriptAbort ScriptStateGroup_App::Run(int32_t startPage) {
    // Only the outermost run has a screen to build, and pages to go back to: a run inside
    // another hands a step back on to it.
    GameSession& session = m_session;
    if (session.screen || !session.hooks.root) {
        const ScriptAbort result = ScriptStateGroup::Run(startPage);
        if (result == ScriptAbort::StepBack && session.screen) {
            throw ScriptException(result);
        }
        return result;
    }
    session.pages.Clear();
    ScopeExit forget([&session] { session.pages.Clear(); });
    ScriptAbort result = RunOnScreen(startPage);
    // A step back plays on from the page it returns to, on a screen restored from that
    // page's scene as a load restores a save's.
    while (result == ScriptAbort::StepBack) {
        // The run's first page is always recorded; without it the run would end as a return
        // to the title does.
        const std::optional<int32_t> page = StepBackGame(session);
        result = page ? RunOnScreen(*page) : ScriptAbort::Title;
    }
    StepLastFrame(result);
    return result;
}

ScriptAbort ScriptStateGroup_App::RunOnScreen(int32_t startPage) {
    SetSkipState(m_session.play, 0);
    SetAutoMode(m_session.play, false);
    m_session.play.textShown = false;
    m_session.ForgetJump();
    ScopeExit silence(StopAllSounds); // once the screen has gone
    GameScreen screen(m_session);
    screen.Restore(m_session.scene);
    RememberPageStart(m_session, std::max(startPage, 0));
    // The first page (the script's first, or the one a load resumes) ends at the page break
    // numbered one more.
    ShowSkipButton(m_session, screen.Window(), std::max(startPage, 0) + 1);
    return ScriptStateGroup::Run(startPage);
}

} // namespace velmor
