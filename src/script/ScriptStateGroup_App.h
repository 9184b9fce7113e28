// The game's compiled script: it makes the game's nodes, and its run builds the screen
// model around the base run (restoring the scene a load left), tears it down afterwards
// and turns a load into the slot to load. It also keeps the scenes unlocked for replay.
#pragma once

#include "script/NameList.h"
#include "textscript/ScriptStateGroup.h"

#include <string>

namespace velmor {

class ScriptStateGroup_App : public TextScript::ScriptStateGroup {
public:
    TextScript::NodePtr CreateNode() override;
    // Runs from `startPage` on a screen of its own (a run inside another uses the
    // outer one's). Returns 0 (ended), 1 (back to the title) or 2 + the list index of
    // the save to load.
    int Run(int32_t startPage) override;

    // The scenes SFS unlocked, upper-cased.
    NameList& SceneList() { return m_scenes; }
    const NameList& SceneList() const { return m_scenes; }

    // A jump the debug window asks for: the next page break goes to `label` instead.
    void RequestJump(std::u16string label);
    // Takes the pending jump into `label`; false when there is none.
    bool TakeJump(std::u16string& label);

private:
    NameList m_scenes;
    std::u16string m_jumpLabel;
    bool m_jumpPending = false;
};

} // namespace velmor
