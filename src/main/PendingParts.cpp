#include "main/PendingParts.h"

#include "main/Game.h"
#include "misc/Error.h"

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
void ReleaseVariables() {}

namespace {
void RequireScriptFile(const std::u16string& name) {
    if (!Game().scriptArchive || !Game().scriptArchive->Exists(name)) {
        RaiseError(u"script/scr_gui", 2977, ExceptionHandleT::kError, nullptr,
                   u"Script: file not found '%s'", name);
    }
}
} // namespace

int RunScriptFile(const std::u16string& name, int) {
    RequireScriptFile(u"iv.txt");
    RequireScriptFile(name);
    try {
        for (;;) {
            DoFrame();
        }
    } catch (const ScriptException& e) {
        return (e.Code() == ScriptException::kTitle || e.Code() == ScriptException::kLoad)
                   ? e.Code() + 1
                   : 0;
    } catch (const ExceptionHandleT& e) {
        if (e.IsQuit()) {
            return 0;
        }
        throw;
    }
}

void RunMenuCommand(int) {}

} // namespace velmor
