/*
 * Brackets an open choice. Constructing a ChoiceScope may end skip or auto mode and opens the
 * window menu's page-wait items; destroying it closes them again. TakeDebugJump turns the group's
 * pending jump into its label node and blanks the screen first.
 */
#include "script/ChoiceScope.h"

#include "misc/Error.h"
#include "script/GameHooks.h"
#include "script/GameScreen.h"
#include "script/PageWait.h"
#include "script/PlayState.h"
#include "script/ScriptStateGroup_App.h"
#include "textscript/ScriptCompiler.h"

#include <string>

namespace velmor {

namespace {

void SetMenus(bool open) {
    if (Hooks().pageWaitMenus) {
        Hooks().pageWaitMenus(open, GetPlayState().sceneReplay);
    }
}

} // namespace

ChoiceScope::ChoiceScope() {
    LeaveReadingModesAtChoice();
    SetMenus(true);
}

ChoiceScope::~ChoiceScope() {
    SetMenus(false);
}

TextScript::ScriptStateNode* ChoiceScope::TakeDebugJump(ScriptStateGroup_App& group, int32_t line) {
    std::u16string label;
    // With no pending jump the result is nullptr and the screen is left as it is.
    if (!group.TakeJump(label)) {
        return nullptr;
    }
    if (GameScreen* screen = GameScreen::Current()) {
        screen->ShowPlain(GameScreen::kBlack);
    }
    TextScript::ScriptStateNode* target = TextScript::FindLabel(group, label);
    if (!target) {
        RaiseScriptError(line, u"ラベルが見つかりません。[%s]", label);
    }
    return target;
}

} // namespace velmor
