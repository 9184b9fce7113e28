// The sound device's output over the platform's audio: the SDL backend pulls the mix on its
// audio thread, the headless backend in virtual time from the frame step. It can be muted
// while the window is in the background.
#pragma once

#include "sound/SoundOutput.h"

namespace velmor {

class PlatformSoundOutput final : public SoundOutput {
public:
    bool Open(uint32_t rate, SoundPull pull) override;
    void Close() override;
    bool IsRealTime() const override;
    // Silences what the output plays, or lets it be heard again; the mix goes on meanwhile.
    static void SetMuted(bool muted);
};

} // namespace velmor
