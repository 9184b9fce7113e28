#include "script/ScriptStateGroup_App.h"

#include "act/Wait.h"
#include "misc/Error.h"
#include "script/GameHooks.h"
#include "script/GameScreen.h"
#include "script/PageWait.h"
#include "script/PlayState.h"
#include "script/SceneState.h"
#include "script/ScriptStateNode_App.h"
#include "script/SoundCues.h"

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

TextScript::NodePtr ScriptStateGroup_App::CreateNode() {
    return MakeNode<ScriptStateNode_App>();
}

void ScriptStateGroup_App::RequestJump(std::u16string label) {
    m_jumpLabel = std::move(label);
    m_jumpPending = true;
}

bool ScriptStateGroup_App::TakeJump(std::u16string& label) {
    if (!m_jumpPending) {
        return false;
    }
    m_jumpPending = false;
    label = std::move(m_jumpLabel);
    m_jumpLabel.clear();
    return true;
}

int ScriptStateGroup_App::Run(int32_t startPage) {
    // Only the outermost run has a screen to build.
    if (GameScreen::Current() || !Hooks().root) {
        return ScriptStateGroup::Run(startPage);
    }
    SetSkipState(0);
    SetAutoMode(false);
    GetPlayState().textShown = false;
    m_jumpPending = false;
    m_jumpLabel.clear();

    int result = 0;
    auto screen = std::make_unique<GameScreen>(*Hooks().root);
    try {
        screen->Restore(GetSceneState());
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
        result += Hooks().chosenLoadSlot ? Hooks().chosenLoadSlot() : -1;
    }
    return result;
}

} // namespace velmor
