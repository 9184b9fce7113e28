#include "main/PendingParts.h"

#include "main/Game.h"

namespace velmor {

bool SoundAvailable() {
    return false;
}
void PreloadSystemWaves(IArchive*) {}
void SetMasterVolume(int) {}
void StopSoundChannels() {}

void LoadSystemImage(IArchive*) {}
void ReleaseSystemImage() {}
void TickRootGroup() {}

// Until the view tree exists there is no picture to draw; the screen's frame
// skipping still counts, so the drawing speed behaves as it will.
void DrawRootGroup() {
    FrameSkip& skip = Game().frameSkip;
    if (skip.counter != 0) {
        --skip.counter;
    } else {
        skip.counter = skip.reload;
    }
}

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
