// An output that never pulls: the device plays into nothing unless its owner mixes by hand
// (SoundDevice::Step). For headless runs without audio and for tests.
#pragma once

#include "sound/SoundOutput.h"

namespace velmor {

class NullSoundOutput final : public SoundOutput {
public:
    bool Open(uint32_t, SoundPull) override { return true; }
    void Close() override {}
    bool IsRealTime() const override { return false; }
};

} // namespace velmor
