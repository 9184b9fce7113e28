// The software mixer: sums every playing SecondaryBuffer into 16-bit stereo at the output
// rate, each at its volume, pan and frequency, then applies the master volume and saturates.
//
// Threads: Mix runs on whichever thread pulls the output (an audio callback, or the main
// thread when the device is stepped by hand) and never waits for the channel lock, only for
// the mixer's own short lock and each buffer's. Buffers register themselves when made and
// leave when destroyed; the mixer holds no reference to them.
#pragma once

#include "lib/ComPtr.h"
#include "lib/WinTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace velmor {

class SecondaryBuffer;

class SoundMixer : public std::enable_shared_from_this<SoundMixer> {
public:
    // A mixer for 16-bit stereo output at `rate` frames a second.
    static std::shared_ptr<SoundMixer> Create(uint32_t rate);

    // A silent, stopped buffer of `bytes` bytes (whole frames) in `format`; none, with the
    // reason in `error`, when the format is not playable or the size is 0.
    ComPtr<SecondaryBuffer> CreateBuffer(const WAVEFORMATEX& format, uint32_t bytes,
                                         int32_t* error = nullptr);

    // Writes `frames` interleaved stereo frames of the playing buffers to `out` and moves
    // their play cursors. Any thread.
    void Mix(int16_t* out, size_t frames);

    // The output's volume in hundredths of a decibel (-10000 … 0), applied after the sum.
    void SetMasterVolume(int32_t volume);
    int32_t MasterVolume() const { return m_masterVolume.load(std::memory_order_relaxed); }

    uint32_t Rate() const { return m_rate; }

private:
    friend class SecondaryBuffer;
    explicit SoundMixer(uint32_t rate) : m_rate(rate) {}
    void Register(SecondaryBuffer* buffer);
    void Unregister(SecondaryBuffer* buffer);

    const uint32_t m_rate;
    std::atomic<int32_t> m_masterVolume{0};
    std::atomic<float> m_masterGain{1.0f};
    std::mutex m_mutex; // guards m_buffers and every MixInto call
    std::vector<SecondaryBuffer*> m_buffers;
};

} // namespace velmor
