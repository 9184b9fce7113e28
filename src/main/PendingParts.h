// FIXME: stand-ins for parts of the engine that are not built yet. Each one is called
// where the real part will be, does nothing that pretends to be that part's result,
// and is replaced by the work that builds the part.
#pragma once

#include "archive/IArchive.h"

#include <string>
#include <string_view>

namespace velmor {

// Sound device start: on or off, output format and the streaming thread's settings.
struct SoundStart {
    bool enabled = true;         // off with "-S"
    int sampleRate = 44100;      // Hz
    bool raisedPriority = false; // the streaming thread at the highest priority
    int channels = 2;
    int bits = 16;
    int streamSize = 4; // stream segment length, eighths of a second
};
// False when the device reports an error (the user has been told).
bool StartSound(const SoundStart& start);
void StopSound();
// The sound switches of the settings: music, voices, effects.
void ApplySoundSwitches(bool bgm, bool voice, bool se);

// Sound device: wave slots 0 and 1 ("SUBMIT.WAV", "CANCEL.WAV"), the master volume
// (0 to 255) and stopping the four stream channels.
bool SoundAvailable();
void PreloadSystemWaves(IArchive* systemArchive);
void SetMasterVolume(int level);
void StopSoundChannels();

// The save data's last slot; the brand logo.
void ResetGlobalSaveState();
void RunBrandLogo();

// The screen surface's pointer shape.
void SelectPointerShape(int shape);

// The dialogs and screens the menu opens. The save dialog returns whether a game was
// saved; the load dialog the list index of the slot chosen (the slot number - 1), or
// -1 when none was.
bool RunSaveDialog();
int RunLoadDialog();
void OpenDebugWindow();
void RunSoundSettingsDialog();
void RunSystemSettingsDialog();
void RunNameDialog();
void ShowManual();

} // namespace velmor
