/*
 * Sums every registered buffer into 16-bit stereo. Mix works through the request in chunks: it
 * zeroes a float sum for each chunk, lets each buffer add its frames through MixInto, then scales
 * the sum by the master gain and saturates it. Buffers join and leave the list through Register
 * and Unregister, under the same mutex that Mix holds.
 */
#include "sound/SoundMixer.h"

#include "sound/Attenuation.h"
#include "sound/SecondaryBuffer.h"

#include <algorithm>

namespace velmor {

namespace {

// Output frames summed at a time: the sums stay on the stack.
constexpr size_t kChunkFrames = 512;

// Clipped to 16 bits and truncated toward zero; the sums of whole samples at full volume are
// exact, so a lone buffer at full volume comes out unchanged.
inline int16_t Saturate(float v) {
    return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

} // namespace

std::shared_ptr<SoundMixer> SoundMixer::Create(uint32_t rate) {
    // The constructor is private, so the shared_ptr is built from new; shared_from_this in
    // CreateBuffer needs the mixer to be owned this way.
    return std::shared_ptr<SoundMixer>(new SoundMixer(rate));
}

ComPtr<SecondaryBuffer> SoundMixer::CreateBuffer(const WAVEFORMATEX& format, uint32_t bytes,
                                                 int32_t* error) {
    int32_t result = kDsOk;
    if (!IsPlayableFormat(format)) {
        result = kDsErrBadFormat;
    } else if (bytes < format.nBlockAlign) {
        result = kDsErrInvalidParam;
    }
    if (error) {
        *error = result;
    }
    if (result != kDsOk) {
        return nullptr;
    }
    return ComPtr<SecondaryBuffer>::Adopt(new SecondaryBuffer(shared_from_this(), format, bytes));
}

void SoundMixer::SetMasterVolume(int32_t volume) {
    volume = std::clamp(volume, kVolumeSilent, kVolumeFull);
    m_masterVolume.store(volume, std::memory_order_relaxed);
    m_masterGain.store(static_cast<float>(AttenuationToGain(volume)), std::memory_order_relaxed);
}

void SoundMixer::Register(SecondaryBuffer* buffer) {
    std::lock_guard lock(m_mutex);
    m_buffers.push_back(buffer);
}

void SoundMixer::Unregister(SecondaryBuffer* buffer) {
    std::lock_guard lock(m_mutex);
    m_buffers.erase(std::remove(m_buffers.begin(), m_buffers.end(), buffer), m_buffers.end());
}

void SoundMixer::Mix(int16_t* out, size_t frames) {
    float sums[2 * kChunkFrames];
    // The lock covers the whole call, so no buffer can leave the list while it is being mixed.
    std::lock_guard lock(m_mutex);
    const float master = m_masterGain.load(std::memory_order_relaxed);
    while (frames > 0) {
        // A request of 1300 frames is mixed as 512, 512 and 276.
        const size_t n = std::min(frames, kChunkFrames);
        std::fill(sums, sums + 2 * n, 0.0f);
        for (SecondaryBuffer* buffer : m_buffers) {
            buffer->MixInto(sums, n, m_rate);
        }
        for (size_t i = 0; i < 2 * n; ++i) {
            out[i] = Saturate(sums[i] * master);
        }
        out += 2 * n;
        frames -= n;
    }
}

} // namespace velmor
