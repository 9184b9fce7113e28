// What the game reaches in the program around it, which lives in src/main above it: the
// top of the view tree, the script archive, the window menu, the load request and the
// load dialog. The start-up installs them in the session before the first script runs;
// a hook that is not set does nothing and the root and archive are none. Main thread only.
#pragma once

#include "archive/IArchive.h"
#include "dxdraw/DxDrawGroup.h"

#include <functional>

namespace velmor {

struct GameHooks {
    // The top of the view tree: the scene goes into it, and the notices and the flash
    // above the scene. Not owned.
    DxDraw::DxDrawGroup* root = nullptr;
    // Where the pictures of the scripts come from. Not owned.
    IArchive* scriptArchive = nullptr;
    // The window menu while a page waits or a choice is open (`waiting`) and after; in a
    // scene replay (`replay`) saving stays closed.
    std::function<void(bool waiting, bool replay)> pageWaitMenus;
    // The window menu while a scene replay runs and after.
    std::function<void(bool replaying)> sceneReplayMenus;
    // Asks to load the save at list index `slot` (its slot number - 1); the abort that
    // ends the run for it arrives at a later frame.
    std::function<void(int slot)> requestLoad;
    // The load dialog for the title: the list index of the save chosen (which becomes the
    // save the next load takes), -1 when it was cancelled, -3 when there was nothing to load.
    std::function<int()> loadDialog;
    // Runs a window menu command as if the player chose it (the title's settings items
    // open the settings dialogs this way).
    std::function<void(int command)> menuCommand;
};

} // namespace velmor
