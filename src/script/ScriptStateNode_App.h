// The game's command node: its Execute is the command executor. The commands the player
// sees and hears (messages, pictures, fades, the flash, the page waits, music, voices and
// effects, the window and the endings) run here, one small handler for each kind; the
// flow and variable commands go to the base class.
#pragma once

#include "textscript/ScriptStateNode.h"

#include <cstdint>
#include <string>

namespace velmor {

// The kinds the executor handles, besides kind::kMessage and kind::kPageBreak.
namespace kind {
constexpr uint8_t kGrp = 2;
constexpr uint8_t kChr = 3;
constexpr uint8_t kChl = 4;
constexpr uint8_t kMusic = 8;   // .WAV
constexpr uint8_t kChoice = 10; // .SEL
constexpr uint8_t kVoice = 14;  // .VOI and the voice lines "@name"
constexpr uint8_t kSceneFlag = 21;
constexpr uint8_t kWindowOff = 24;   // .TOF
constexpr uint8_t kRouteSelect = 26; // .SSL
constexpr uint8_t kEnd = 27;
constexpr uint8_t kEnd1 = 28;
constexpr uint8_t kEnd2 = 29;
constexpr uint8_t kSceneEnd = 30; // .SED
constexpr uint8_t kFlash = 35;    // .FLS
constexpr uint8_t kEffect1Once = 36;
constexpr uint8_t kEffect1Loop = 37;
constexpr uint8_t kEffect1Stop = 38;
constexpr uint8_t kEffect2Once = 39;
constexpr uint8_t kEffect2Loop = 40;
constexpr uint8_t kEffect2Stop = 41;
// A message takes this kind while it plays its neighbouring voices, so that their
// neighbour test no longer sees a message and they play.
constexpr uint8_t kPairing = 255;
} // namespace kind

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
