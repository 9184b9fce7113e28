#include "main/PendingParts.h"

namespace velmor {

bool SoundAvailable() {
    return false;
}
void PreloadSystemWaves(IArchive*) {}
void SetMasterVolume(int) {}
void StopSoundChannels() {}

void LoadSystemImage(IArchive*) {}
void ReleaseSystemImage() {}
std::vector<std::u16string> EnumerateJapaneseFonts() {
    return {};
}

void EnableMenuItem(int, bool) {}
void RedrawMenuBar() {}

void ResetGlobalSaveState() {}
void LoadSystemConfig(IArchive*) {}
void RunBrandLogo() {}
void RunMenuCommand(int) {}

} // namespace velmor
