/*
 * Covers the time a choice is open: the constructor ends skip or auto reading through
 * LeaveReadingModesAtChoice and opens the page-wait menus, and the destructor closes them again,
 * so they stay open only while a ChoiceScope lives. TakeDebugJump needs no scope and consumes the
 * session's pending jump label.
 */
#include "script/story/ChoiceScope.h"

#include "misc/Error.h"
#include "script/core/GameSession.h"
#include "script/story/GameScreen.h"
#include "script/story/PageWait.h"
#include "textscript/ScriptCompiler.h"

#include <string>

namespace velmor {

ChoiceScope::ChoiceScope(GameSession& session) : m_session(session) {
    LeaveReadingModesAtChoice(session);
    SetMenus(true);
}

ChoiceScope::~ChoiceScope() {
    SetMenus(false);
}

void ChoiceScope::SetMenus(bool open) {
    // The hook is optional; it is also told whether a scene replay is playing.
    if (m_session.hooks.pageWaitMenus) {
        m_session.hooks.pageWaitMenus(open, m_session.play.sceneReplay);
    }
}

TextScript::ScriptStateNode* ChoiceScope::TakeDebugJump(GameSession& session,
                                                        TextScript::ScriptStateGroup& group,
                                                        int32_t line) {
    std::u16string label;
    if (!session.TakeJump(label)) {
        return nullptr;
    }
    if (session.screen) {
        session.screen->ShowPlain(GameScreen::kBlack);
    }
    TextScript::ScriptStateNode* target = TextScript::FindLabel(group, label);
    if (!target) {
        RaiseScriptError(line, u"ラベルが見つかりません。[%s]", label);
    }
    return target;
}

} // namespace velmor
