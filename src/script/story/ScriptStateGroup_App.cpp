#include "script/story/ScriptStateGroup_App.h"

#include "act/Wait.h"
#include "lib/ScopeExit.h"
#include "misc/Error.h"
#include "script/core/GameSession.h"
#include "script/core/SoundCues.h"
#include "script/story/GameScreen.h"
#include "script/story/PageWait.h"

#include <algorithm>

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
    // Only the outermost run has a screen to build.
    GameSession& session = m_session;
    if (session.screen || !session.hooks.root) {
        return ScriptStateGroup::Run(startPage);
    }
    SetSkipState(session.play, 0);
    SetAutoMode(session.play, false);
    session.play.textShown = false;
    session.ForgetJump();

    ScriptAbort result = RunOnScreen(startPage);
    StepLastFrame(result);
    return result;
}

ScriptAbort ScriptStateGroup_App::RunOnScreen(int32_t startPage) {
    ScopeExit silence(StopAllSounds); // once the screen has gone
    GameScreen screen(m_session);
    screen.Restore(m_session.scene);
    // The first page (the script's first, or the one a load resumes) ends at the page break
    // numbered one more.
    ShowSkipButton(m_session, screen.Window(), std::max(startPage, 0) + 1);
    return ScriptStateGroup::Run(startPage);
}

} // namespace velmor
