// Menu 110, the main window's menu bar, as a model the window backends draw, the rules
// that grey and check its items while the game runs, and accelerator table 128.
#pragma once

#include "platform/AcceleratorTable.h"
#include "platform/MenuModel.h"
#include "platform/WindowSetup.h"
#include "script/core/MenuCommands.h"

#include <optional>

namespace velmor {

// The window's own items of the system menu: its scaling, its size, and the sound in the
// background.
namespace cmd {
constexpr int kScaleInteger = 40040; // 40040-40042: integer, fit, stretch
constexpr int kScaleStretch = 40042;
constexpr int kFilterNearest = 40043; // 40043-40045: nearest, linear, sharp
constexpr int kFilterSharp = 40045;
constexpr int kResetWindowSize = 40046;
constexpr int kMuteInBackground = 40047;
constexpr int kSelfVoicing = 40060; // the messages and menus spoken; also the key V
} // namespace cmd

// Menu 110 with every item; without debug mode (`debugLevel` 0) the third menu,
// "デバッグ", is left out.
MenuModel MakeMainMenu(int debugLevel);

// Accelerator table 128: Alt+Enter, F10 and Ctrl+Z, built on first use and kept for the
// process's life, as the main window needs it for as long as it exists.
const AcceleratorTable& MainAccelerators();

// --- availability ---
// Greys what needs a running script: title, save, load, step back, the variables.
void GreyScriptMenus(MenuModel& menu);
// While the brand logo plays the settings dialogs and the name dialog are greyed.
void SetLogoMenus(MenuModel& menu, bool logoPlaying);
// A script run starts: the way back to the title opens.
void EnableTitleMenus(MenuModel& menu);
// A game started from the title screen or a save: title and load open.
void EnableGameMenus(MenuModel& menu);
// A page waits for the player or a choice is open (`waiting`), or no longer: the
// variables, saving outside a scene replay, and the step back where the run has a page
// before this one (`canStepBack`), are open only while it waits.
void SetPageWaitMenus(MenuModel& menu, bool waiting, bool replay, bool canStepBack);
// A scene replay runs: title and load open, and the title item leads back to the
// replay menu until the replay ends.
void SetSceneReplayMenus(MenuModel& menu, bool replaying);

// --- check marks ---
// The drawing speed (the `SkipFrame` setting: 0 automatic, 1, 2, 4, 8, 16) an item of
// "描画速度" selects, or -1; and the item of a speed, or 0 for a speed without one.
int DrawingSpeedOf(int command);
int DrawingSpeedCommand(int drawingSpeed);
// Checks the item of `drawingSpeed` alone; none for a speed without an item.
void CheckDrawingSpeed(MenuModel& menu, int drawingSpeed);
// The message display speed index (0 fastest .. 3 slow) and the auto speed index
// (0 none, 1 fastest .. 4 slow) and their items.
int TextSpeedCommand(int index);
int AutoSpeedCommand(int index);
// The index a command selects; -1 when it is not one of the group.
int TextSpeedIndex(int command);
int AutoSpeedIndex(int command);
void CheckTextSpeed(MenuModel& menu, int index);
void CheckAutoSpeed(MenuModel& menu, int index);
// The scale mode or filter an item of "画面表示" selects; none for other commands.
std::optional<ScaleMode> ScaleModeOf(int command);
std::optional<ScaleFilter> ScaleFilterOf(int command);
// Checks the items of the window's mode and filter.
void CheckScaling(MenuModel& menu, const WindowSetup& setup);

} // namespace velmor
