// What the game layer reaches in the program around it, which lives in src/main above it:
// the top of the view tree, the script archive, the window menu and the load request.
// The start-up installs them before the first script runs and clears them at the end;
// until then a hook that is not set does nothing and the root and archive are none.
// Main thread only.
#pragma once

#include "archive/IArchive.h"
#include "dxdraw/DxDrawGroup.h"

namespace velmor {

struct GameHooks {
    // The top of the view tree: the scene goes into it, and the notices and the flash
    // above the scene. Not owned.
    DxDraw::DxDrawGroup* root = nullptr;
    // Where the pictures of the scripts come from. Not owned.
    IArchive* scriptArchive = nullptr;
    // The window menu while a page waits or a choice is open (`waiting`) and after; in a
    // scene replay (`replay`) saving stays closed.
    void (*pageWaitMenus)(bool waiting, bool replay) = nullptr;
    // The window menu while a scene replay runs and after.
    void (*sceneReplayMenus)(bool replaying) = nullptr;
    // Asks to load the save at list index `slot` (its slot number - 1); the abort that
    // ends the run for it arrives at a later frame.
    void (*requestLoad)(int slot) = nullptr;
    // The list index of the save the last load request chose; -1 for none.
    int (*chosenLoadSlot)() = nullptr;
    // The load dialog for the title: the list index of the save chosen, -1 when it was
    // cancelled, -3 when there was nothing to load.
    int (*loadDialog)() = nullptr;
    // Runs a window menu command as if the player chose it (the title's settings items
    // open the settings dialogs this way).
    void (*menuCommand)(int command) = nullptr;
};

void SetGameHooks(const GameHooks& hooks);
const GameHooks& Hooks();

} // namespace velmor
