// The spine of the engine: the process-wide state of one game, the start-up order
// (RunGame), the per-frame step every wait calls (DoFrame) and the message pump.
#pragma once

#include "archive/IArchive.h"
#include "lib/ComPtr.h"
#include "main/CommandLine.h"
#include "platform/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmor {

namespace DxDraw {
class DxDrawGroup;
class DxScreenSurface32;
} // namespace DxDraw

// Menu requests that the next DoFrame turns into a ScriptException.
enum class MenuRequest : int { None = 0, Title = 1, Load = 2, StepBack = 3 };

struct GameState {
    std::string installFolder; // with a trailing "/"; the working directory
    std::string dataRoot;      // "./" or "../data/"
    Switches switches;

    ComPtr<IArchive> systemArchive;
    ComPtr<IArchive> scriptArchive;
    ComPtr<IArchive> soundArchive;
    std::vector<std::u16string> fontList;

    MenuRequest menuRequest = MenuRequest::None;
    bool quit = false;
    bool active = true;
    int drawingSpeed = 1; // the SkipFrame setting: 0 automatic, 1, 2, 4, 8 or 16

    // The top of the view tree and the 800 × 600 screen below it; the tree owns both.
    DxDraw::DxDrawGroup* rootGroup = nullptr;
    DxDraw::DxScreenSurface32* screen = nullptr;
};

GameState& Game();

// Makes the root group and the screen with the frame skipping of the `SkipFrame`
// setting `skipFrame`; false when the screen's back buffer cannot be made.
bool CreateScreen(int skipFrame);
// Releases the screen, then the root group.
void DestroyScreen();

// Mounts the data, runs the script loop until it ends, releases everything. Raises
// ExceptionHandleT on fatal errors, after releasing.
void RunGame();

// One frame of the whole game. May raise ScriptException (menu requests) or
// ExceptionHandleT with the quit marker.
void DoFrame();

// Dispatches every waiting window message; stands still while the game is inactive.
void PumpMessages();

// The window's message handler: close question, activation, typed characters, menu
// commands.
void HandleWindowMessage(const WindowMessage& message);

} // namespace velmor
