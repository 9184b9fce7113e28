// The game's compiled script: it makes the game's nodes, and its run builds the screen
// model around the base run (restoring the scene a load left), tears it down afterwards,
// plays on from the page a step back returns to, and turns a load into the slot to load.
// Its nodes reach the game's session through it.
#pragma once

#include "textscript/ScriptStateGroup.h"

namespace velmor {

class GameSession;

class ScriptStateGroup_App : public TextScript::ScriptStateGroup {
public:
    explicit ScriptStateGroup_App(GameSession& session) : m_session(session) {}

    // Made with the node class, in ScriptStateNode_App.cpp, so that the nodes' file is the
    // only one that knows both.
    TextScript::NodePtr CreateNode() override;
    // Runs from `startPage` on a screen of its own (a run inside another uses the
    // outer one's). Returns how it ended: None, Title, or Load (the save the session's
    // load slot names).
    ScriptAbort Run(int32_t startPage) override;

    GameSession& Session() const { return m_session; }

private:
    // The base run on a screen made for it, restored from the session's scene, with the
    // reading modes off; the sounds stop as the screen goes.
    ScriptAbort RunOnScreen(int32_t startPage);

    GameSession& m_session;
};

} // namespace velmor
