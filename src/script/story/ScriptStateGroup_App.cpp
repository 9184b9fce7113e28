#include "script/story/ScriptStateGroup_App.h"

#include "act/Wait.h"
#include "misc/Error.h"
#include "script/core/GameSession.h"
#include "script/core/SoundCues.h"
#include "script/story/GameScreen.h"
#include "script/story/PageWait.h"

#include <memory>
#include <utility>

namespace velmor {

namespace {

constexpr int kResultLoad = 2;

// The frame that ends a run. A menu request it meets leaves the run the way it asked
// for when the run had ended by itself (`result` 0); otherwise it comes too late.
void StepLastFrame(int& result) {
    try {
        WaitFrames(1, 0);
    } catch (const ScriptException& e) {
        if (result == 0 &&
            (e.Code() == ScriptException::kTitle || e.Code() == ScriptException::kLoad)) {
            result = e.Code() + 1;
        }
    }
}

} // namespace

int ScriptStateGroup_App::Run(int32_t startPage) {
    // Only the outermost run has a screen to build.
    GameSession& session = m_session;
    if (session.screen || !session.hooks.root) {
        return ScriptStateGroup::Run(startPage);
    }
    SetSkipState(session.play, 0);
    SetAutoMode(session.play, false);
    session.play.textShown = false;
    session.ForgetJump();

    int result = 0;
    auto screen = std::make_unique<GameScreen>(session);
    try {
        screen->Restore(session.scene);
        result = ScriptStateGroup::Run(startPage);
    } catch (...) {
        screen.reset();
        StopAllSounds();
        int ignored = -1;
        try {
            StepLastFrame(ignored);
        } catch (...) {
            // The error that ended the run is the one to report.
        }
        throw;
    }
    screen.reset();
    StopAllSounds();
    StepLastFrame(result);
    if (result == kResultLoad) {
        result += session.loadSlot;
    }
    return result;
}

} // namespace velmor
