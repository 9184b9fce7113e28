// The game's command node: its Execute is the command executor. The commands the player
// sees and hears (messages, pictures, fades, the flash, the page waits, music, voices and
// effects, the window and the endings) run here, one small handler for each kind; the
// flow and variable commands go to the base class.
#pragma once

#include "script/story/CommandKinds.h"
#include "textscript/ScriptStateNode.h"

#include <cstdint>
#include <string>

namespace velmor {

class GameScreen;
class GameSession;

class ScriptStateNode_App : public TextScript::ScriptStateNode {
public:
    using ScriptStateNode::ScriptStateNode;

    // Runs the command; a ScriptError2 leaving it carries this node's line.
    ScriptStateNode* Execute() override;

    // The voice a message is paired with, for its history entry: the previous node's if
    // that is a voice, else the next node's, upper-cased; empty for none and for "00".
    std::u16string PairedVoice() const;

private:
    using Handler = ScriptStateNode* (ScriptStateNode_App::*)();
    // The handler of a kind, or null for the kinds of the base class.
    static Handler HandlerFor(uint8_t nodeKind);
    // The session of the game the group plays, and the screen of its run (an engine
    // error when there is none).
    GameSession& Session() const;
    GameScreen& Screen() const;

    ScriptStateNode* RunMessage();
    ScriptStateNode* RunPageBreak();
    ScriptStateNode* RunGrp();
    ScriptStateNode* RunChr();
    ScriptStateNode* RunChl();
    ScriptStateNode* RunFlash();
    ScriptStateNode* RunWindowOff();
    ScriptStateNode* RunSceneFlag();
    ScriptStateNode* RunEnd();
    ScriptStateNode* RunChoice();
    ScriptStateNode* RunRouteSelect();
    ScriptStateNode* RunSceneEnd();
    ScriptStateNode* RunMusic();
    ScriptStateNode* RunVoice();
    ScriptStateNode* RunEffect();
    // Plays the voices beside this message.
    void PlayPairedVoices();
};

} // namespace velmor
