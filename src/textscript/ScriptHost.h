// One pass of the script loop: RunScriptFile loads "iv.txt" and a script from the
// script archive, compiles them into a fresh group, lets the title screen or a saved
// game decide where to start, runs the group and cleans up. The order is fixed here;
// what the game does at each step (its own group and nodes, the title screen, the
// save slots, the backlog and the menus) it supplies as a ScriptHost.
#pragma once

#include "archive/IArchive.h"
#include "textscript/ScriptStateGroup.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmor::TextScript {

// What the player chose at the title screen.
enum class TitleChoice {
    Again,   // the title was left for the title: show it again
    Quit,    // end the game
    NewGame, // start a new game
    Load,    // load the save the player chose
};

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // The archive that holds the scripts and "iv.txt".
    virtual IArchive* ScriptArchive() = 0;
    // The group to compile into; the game makes its own group class.
    virtual std::unique_ptr<ScriptStateGroup> MakeGroup();
    // After compiling, with the live variables cleared: per-run lists, the backlog,
    // menu command 40003.
    virtual void BeginScript() {}
    // The title screen and what the player chose there. A host without a title starts a
    // new game.
    virtual TitleChoice ShowTitle() { return TitleChoice::NewGame; }
    // A game starts (new or loaded): scene state cleared, menus 40003 and 40011 on.
    virtual void BeginGame() {}
    // Loads the save the player chose (at the title, or with the menu or the message
    // window while a game played) into the live variables; returns its start page, or -1
    // when there is nothing to load and the game starts afresh. None when the save could
    // not be read (the player has been told): the pass goes back to the title.
    virtual std::optional<int32_t> LoadChosenSave() { return -1; }
    // The run ended with "REPR" set: remember that the prologue was seen.
    virtual void SetPrologueSeen() {}
    // Always last, also after an error: global save data written, per-run lists, the
    // backlog and the scene state released.
    virtual void EndScript() {}
};

// One decoded member of the archive as 0-terminated text. A member that is not there
// raises "Script: file not found '%s'" from "script/scr_gui", line 2977; one that does
// not decode gives what was decoded (an empty text when nothing was) and a debug line
// that names it.
std::string LoadScriptText(IArchive* archive, std::u16string_view name);

// Reads the jump tables from `ivText`, compiles `scriptText` as `name` and clears the
// live variables, as every run does before it starts.
void CompileScriptTexts(ScriptStateGroup& group, std::string_view ivText, std::u16string_view name,
                        std::string_view scriptText);

// The page at which a new game starts: the page of "PRSK" when the title asked to
// skip the prologue (the request is cleared), else -1. A missing or misplaced "PRSK"
// starts from the first node.
int32_t NewGameStartPage(ScriptStateGroup& group);

// Plays the script `name`: from the title, or with `start` Load at once from the save the
// player chose. Returns how the pass ended: None (the game ends), Title (the title again)
// or Load (the next pass starts with the save the player chose). Errors are raised after
// cleaning up, except the quit marker, which ends the game.
ScriptAbort RunScriptFile(std::u16string_view name, ScriptAbort start, ScriptHost& host);

} // namespace velmor::TextScript
