#include "main/PlatformSoundOutput.h"

#include "platform/Platform.h"

#include <atomic>
#include <cstring>

namespace velmor {

namespace {

std::atomic<bool> g_muted{false}; // read on the audio thread

} // namespace

// The mix is pulled as always, so streams keep their places, and then silenced.
bool PlatformSoundOutput::Open(uint32_t rate, SoundPull pull) {
    return HasPlatform() &&
           GetPlatform().OpenAudio(rate, [pull = std::move(pull)](int16_t* out, size_t frames) {
               pull(out, frames);
               if (g_muted.load(std::memory_order_relaxed)) {
                   std::memset(out, 0, frames * 2 * sizeof(int16_t));
               }
           });
}

void PlatformSoundOutput::SetMuted(bool muted) {
    g_muted.store(muted, std::memory_order_relaxed);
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
