// Dialog 117, "デバッグウィンドウ", the scenario writer's window into the running script:
// where the page stands and what the scene holds, a variable read and changed by name,
// the lists of every variable and of the scenes unlocked for replay, and a jump to any
// label, taken when the page wait or the choice that is open ends.
#pragma once

#include "platform/DialogModel.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmor {

namespace TextScript {
class ScriptStateGroup;
}
class GameSession;

class DebugWindow : public DialogModel {
public:
    static constexpr int kName = 1063; // the variable's name
    static constexpr int kValue = 1064;
    static constexpr int kShow = 1065;
    static constexpr int kChange = 1066;
    static constexpr int kLabel = 1067;
    static constexpr int kJump = 1068;
    static constexpr int kCharacters = 1069; // .CHR: a CHR background
    static constexpr int kBackground = 1070; // .GRP: black, white or a picture
    static constexpr int kMusic = 1071;      // .WAV
    static constexpr int kEffect1 = 1072;    // .S1
    static constexpr int kEffect2 = 1073;    // .S2
    static constexpr int kVariables = 1074;
    static constexpr int kLayer = 1075; // .CHL
    static constexpr int kSceneFlags = 1076;
    static constexpr int kLine = 1077;
    // A name, value or label is read up to this many characters.
    static constexpr int kInputChars = 30;
    // What the dialog ends with: a jump was asked for, or it was closed.
    static constexpr int kJumped = 0;
    static constexpr int kClosed = -1;

    // The window over `group`, the script that the session's game runs.
    DebugWindow(GameSession& session, TextScript::ScriptStateGroup& group);

    // Fills in the page information.
    void OnOpen() override;
    // The buttons; every mistake is told in a box and leaves the dialog open.
    void OnCommand(int id) override;

private:
    void ShowVariable();
    void ChangeVariable();
    void Jump();
    // Tells `text` in an OK box captioned `boxCaption`.
    void Tell(std::u16string_view text, std::u16string_view boxCaption = u"エラー");
    std::u16string Input(int id);

    GameSession& m_session;
    TextScript::ScriptStateGroup& m_group;
};

// The number at the start of `text` as the value box reads it: blanks, then an optional
// sign, then decimal digits up to the first other character; 0 when there are none. A
// number beyond the 32-bit range gives the nearest end of it.
int32_t ReadDecimal(std::u16string_view text);

// Runs dialog 117 over the running script of the session's game; nothing when no script
// runs.
void ShowDebugWindow(GameSession& session);

} // namespace velmor
