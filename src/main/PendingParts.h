// FIXME: stand-ins for parts of the engine that are not built yet. Each one is called
// where the real part will be, does nothing that pretends to be that part's result,
// and is replaced by the work that builds the part.
#pragma once

#include "archive/IArchive.h"

#include <string>
#include <vector>

namespace velmor {

// Sound device: wave slots 0 and 1 ("SUBMIT.WAV", "CANCEL.WAV"), the master volume
// (0 to 255) and stopping the four stream channels.
bool SoundAvailable();
void PreloadSystemWaves(IArchive* systemArchive);
void SetMasterVolume(int level);
void StopSoundChannels();

// Graphics: the system image "SYSTEM".
void LoadSystemImage(IArchive* systemArchive);
void ReleaseSystemImage();

// Fonts: the fixed-pitch Japanese faces that are installed.
std::vector<std::u16string> EnumerateJapaneseFonts();

// Menus: greying items by command id and redrawing the menu bar.
void EnableMenuItem(int command, bool enabled);
void RedrawMenuBar();

// The save data's last slot and the read-page record; the system section of
// config.xml; the brand logo.
void ResetGlobalSaveState();
void LoadSystemConfig(IArchive* scriptArchive);
void RunBrandLogo();

// A menu command that the window commands will carry out.
void RunMenuCommand(int command);

} // namespace velmor
