// What both kinds of choice share: while one is open the window menu offers saving and
// the variables (as during a page wait), skipping or auto mode ends when the settings
// ask for it, and a jump the debug window asked for is taken when it closes.
#pragma once

#include <cstdint>

namespace velmor {

namespace TextScript {
class ScriptStateGroup;
class ScriptStateNode;
} // namespace TextScript
class GameSession;

class ChoiceScope {
public:
    // Leaves skip or auto mode (TextSkip2) and opens the menu's save and variables items.
    explicit ChoiceScope(GameSession& session);
    // Greys them again, also when a menu request ends the choice.
    ~ChoiceScope();
    ChoiceScope(const ChoiceScope&) = delete;
    ChoiceScope& operator=(const ChoiceScope&) = delete;

    // The jump the debug window asked for while the choice was open: the screen turns
    // black at once and the page break before its label in `group` is returned. Null when
    // none is pending; a missing label is a ScriptError2 on `line`.
    static TextScript::ScriptStateNode*
    TakeDebugJump(GameSession& session, TextScript::ScriptStateGroup& group, int32_t line);

private:
    void SetMenus(bool open);

    GameSession& m_session;
};

} // namespace velmor
