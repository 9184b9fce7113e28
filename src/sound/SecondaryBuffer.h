// A sound buffer emulated in memory, with the operations of a DirectSound secondary buffer:
// Lock and Unlock of a region (two pieces when it wraps), a play cursor that the mixer moves
// as it consumes the buffer, looping or one-shot play, and volume, pan and frequency.
//
// Threads: the mixer reads a buffer on the audio thread while the streaming thread writes
// other regions of it. The buffer's mutex guards its state; the bytes of a locked region
// belong to the writer until Unlock, and the mixer plays silence instead of reading them
// (that only happens when the writer has fallen behind the play cursor).
#pragma once

#include "lib/ComPtr.h"
#include "lib/WinTypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace velmor {

class SoundMixer;

// Result codes, with DirectSound's values so that messages show the familiar numbers.
constexpr int32_t kDsOk = 0;
constexpr int32_t kDsErrInvalidParam = static_cast<int32_t>(0x80070057);
constexpr int32_t kDsErrInvalidCall = static_cast<int32_t>(0x88780032);
constexpr int32_t kDsErrBadFormat = static_cast<int32_t>(0x88780064);

namespace dsb {
constexpr uint32_t kPlayLooping = 1;      // Play: start over at the end
constexpr uint32_t kStatusPlaying = 1;    // GetStatus
constexpr uint32_t kStatusLooping = 4;    // GetStatus
constexpr uint32_t kLockEntireBuffer = 2; // Lock: ignore offset and size, take it all
constexpr int32_t kPanLeft = -10000;      // hundredths of a decibel taken off the right side
constexpr int32_t kPanRight = 10000;      // ... off the left side
constexpr uint32_t kFrequencyMin = 100;   // frames a second
constexpr uint32_t kFrequencyMax = 200000;
} // namespace dsb

// True when the format is one a buffer plays: PCM, one or two channels of 8 or 16 bits, the
// block alignment those give, and a rate between dsb::kFrequencyMin and kFrequencyMax.
bool IsPlayableFormat(const WAVEFORMATEX& format);

class SecondaryBuffer final : public CComImpl<IUnknownLike> {
public:
    // Made by SoundMixer::CreateBuffer: `bytes` of silence in a playable format.
    SecondaryBuffer(std::shared_ptr<SoundMixer> mixer, const WAVEFORMATEX& format, uint32_t bytes);
    ~SecondaryBuffer() override;
    SecondaryBuffer(const SecondaryBuffer&) = delete;
    SecondaryBuffer& operator=(const SecondaryBuffer&) = delete;

    // Hands out `bytes` bytes from `offset` for writing: the first piece up to the buffer's
    // end and, when the region wraps, a second piece from the start (else nullptr and 0).
    // One region is locked at a time; a second Lock before Unlock fails.
    int32_t Lock(uint32_t offset, uint32_t bytes, void** piece1, uint32_t* bytes1, void** piece2,
                 uint32_t* bytes2, uint32_t flags = 0);
    // Gives the locked region back to the mixer; the pieces must be those of Lock.
    int32_t Unlock(void* piece1, uint32_t bytes1, void* piece2, uint32_t bytes2);

    // The play cursor (byte offset of the next frame the mixer plays) and the write cursor
    // (where writing is safe from, one frame after it).
    int32_t GetCurrentPosition(uint32_t* play, uint32_t* write);
    int32_t SetCurrentPosition(uint32_t offset);
    int32_t GetStatus(uint32_t* status);
    int32_t Play(uint32_t flags);
    int32_t Stop();
    // Memory is never lost, so there is nothing to restore.
    int32_t Restore() { return kDsOk; }

    // Hundredths of a decibel, -10000 … 0.
    int32_t SetVolume(int32_t volume);
    int32_t GetVolume(int32_t* volume);
    // -10000 (left only) … 0 … 10000 (right only).
    int32_t SetPan(int32_t pan);
    int32_t GetPan(int32_t* pan);
    // Frames a second the buffer plays at; the mixer resamples to the output rate.
    int32_t SetFrequency(uint32_t frequency);
    int32_t GetFrequency(uint32_t* frequency);

    const WAVEFORMATEX& Format() const { return m_format; }
    uint32_t Size() const { return static_cast<uint32_t>(m_data.size()); }

    // The mixer's side: adds `frames` frames of the buffer, resampled to `outputRate`, to the
    // interleaved stereo sums in `sums`, and moves the play cursor past them.
    void MixInto(float* sums, size_t frames, uint32_t outputRate);

private:
    void UpdateGains();
    bool ReadsLockedRegion(uint64_t position, uint64_t step, size_t frames) const;
    size_t MixRun(float* sums, size_t frames, uint64_t step);

    std::shared_ptr<SoundMixer> m_pMixer;
    const WAVEFORMATEX m_format;
    std::vector<uint8_t> m_data;
    const uint32_t m_nFrames;

    std::mutex m_mutex;
    uint64_t m_position = 0; // play position in frames, 32.32 fixed point
    bool m_bPlaying = false;
    bool m_bLooping = false;
    int32_t m_volume = 0;
    int32_t m_pan = 0;
    uint32_t m_frequency;
    float m_gainLeft = 1.0f; // from volume and pan
    float m_gainRight = 1.0f;
    bool m_bLocked = false;
    uint32_t m_lockOffset = 0;
    uint32_t m_lockBytes = 0;
};

} // namespace velmor
