#include "main/PlatformSoundOutput.h"

#include "platform/Platform.h"

namespace velmor {

bool PlatformSoundOutput::Open(uint32_t rate, SoundPull pull) {
    return HasPlatform() && GetPlatform().OpenAudio(rate, std::move(pull));
}

void PlatformSoundOutput::Close() {
    if (HasPlatform()) {
        GetPlatform().CloseAudio();
    }
}

bool PlatformSoundOutput::IsRealTime() const {
    return HasPlatform() && GetPlatform().AudioInRealTime();
}

} // namespace velmor
