// The spine of the engine: the process-wide state of one game, the start-up order
// (RunGame), the per-frame step every wait calls (DoFrame) and the message pump.
#pragma once

#include "archive/IArchive.h"
#include "dxdraw/DxDrawGroup.h"
#include "lib/ComPtr.h"
#include "main/CommandLine.h"
#include "main/MainMenu.h"
#include "misc/Error.h"
#include "platform/Platform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmor {

namespace DxDraw {
class DxScreenSurface32;
} // namespace DxDraw
class GameSession;

struct GameState {
    std::string installFolder; // with a trailing "/"; the working directory
    std::string dataRoot;      // "./" or "../data/"
    Switches switches;
    std::string textLog; // the command line's text log, which wins over the setting's

    ComPtr<IArchive> systemArchive;
    ComPtr<IArchive> scriptArchive;
    ComPtr<IArchive> soundArchive;
    std::vector<std::u16string> fontList;

    // Menu 110: the main window draws it and follows its changes for the game's life.
    MenuModel menu;
    // A request of the menu's (Title, Load, StepBack) that the next DoFrame raises as the
    // ScriptException that unwinds the running script.
    ScriptAbort menuRequest = ScriptAbort::None;
    int scriptRuns = 0; // script runs under way: only they can take a menu request
    // The game that plays, owned by RunGame while it runs; none before and after.
    GameSession* session = nullptr;
    bool quit = false;
    bool dataMissing = false; // the game's data were not found: the run is a failure
    bool active = true;
    int refreshRate = 60; // the display's, in Hz
    // Whether the display ran, and in full screen, when it was released; the settings
    // file records that mode.
    bool displayRan = false;
    bool displayFullScreen = false;

    // The top of the view tree, owned here, and the 800 × 600 screen below it, owned by
    // the root group (null while there is none).
    std::unique_ptr<DxDraw::DxDrawGroup> rootGroup;
    DxDraw::DxScreenSurface32* screen = nullptr;
};

GameState& Game();

// Makes the root group at (0, 0).
void CreateRootGroup();
// Makes the 800 × 600 screen below the root group with the frame skipping of the
// `SkipFrame` setting `skipFrame`; false when its back buffer cannot be made.
bool CreateScreenSurface(int skipFrame);
// Both of the above.
bool CreateScreen(int skipFrame);
// Releases the screen, then the root group.
void DestroyScreen();
// Sets the drawing speed (0 automatic, 1, 2, 4, 8, 16) and the screen's frame skipping.
void SetDrawingSpeed(int drawingSpeed);
// Sets the message display speed index or the auto speed index, with the settings'
// value and the check mark of its menu.
void SetTextSpeed(int index);
void SetAutoSpeed(int index);

// Mounts the data, runs the script loop until it ends, releases everything. Raises
// ExceptionHandleT on fatal errors, after releasing.
void RunGame();

// One frame of the whole game. May raise ScriptException (menu requests) or
// ExceptionHandleT with the quit marker (F12, the close question answered yes, a signal to
// end the program).
void DoFrame();

// Dispatches every waiting window message; stands still while the game is inactive. Raises
// the quit marker when the close question was answered yes and, before and after each
// message and at each turn of the wait, once a signal has told the program to end
// (QuitSignalled).
void PumpMessages();

// The window's message handler: close question, activation, typed characters, menu
// commands.
void HandleWindowMessage(const WindowMessage& message);
// One command of the menu or of the accelerators.
void RunCommand(int command);

} // namespace velmor
