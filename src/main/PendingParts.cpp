#include "main/PendingParts.h"

namespace velmor {

bool StartSound(const SoundStart&) {
    return true; // no device yet, so nothing that could fail
}
void StopSound() {}
void ApplySoundSwitches(bool, bool, bool) {}

bool SoundAvailable() {
    return false;
}
void PreloadSystemWaves(IArchive*) {}
void SetMasterVolume(int) {}
void StopSoundChannels() {}

void ResetGlobalSaveState() {}
void RunBrandLogo() {}
void SelectPointerShape(int) {}

bool RunSaveDialog() {
    return false;
}
int RunLoadDialog() {
    return -1;
}
void OpenDebugWindow() {}
void RunSoundSettingsDialog() {}
void RunSystemSettingsDialog() {}
void RunNameDialog() {}
void ShowManual() {}

} // namespace velmor
