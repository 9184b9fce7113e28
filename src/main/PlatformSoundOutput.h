// The sound device's output over the platform's audio: the SDL backend pulls the mix on its
// audio thread, the headless backend in virtual time from the frame step.
#pragma once

#include "sound/SoundOutput.h"

namespace velmor {

class PlatformSoundOutput final : public SoundOutput {
public:
    bool Open(uint32_t rate, SoundPull pull) override;
    void Close() override;
    bool IsRealTime() const override;
};

} // namespace velmor
