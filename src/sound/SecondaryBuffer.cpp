/*
 * Emulates a DirectSound-style secondary buffer in software. The constructor sizes the sample
 * store to whole frames and registers the buffer with the mixer. Lock and Unlock hand out up to
 * two pieces of the ring for writing. The mixer calls MixInto to add the buffer's frames, scaled
 * by the volume and pan gains, into interleaved float stereo sums. The play position is a 32.32
 * fixed-point frame index that advances by frequency over output rate per output frame. One mutex
 * guards the state, so every setter and every mix pass sees it whole.
 */
#include "sound/SecondaryBuffer.h"

#include "sound/Attenuation.h"
#include "sound/SoundMixer.h"

#include <algorithm>

namespace velmor {

namespace {

constexpr uint64_t kOne = uint64_t(1) << 32; // one frame in 32.32 fixed point

// A sample on the 16-bit scale: 8-bit samples are unsigned around 128.
inline float SampleValue(int16_t s) {
    return s;
}
inline float SampleValue(uint8_t s) {
    // Centres unsigned samples on the 16-bit scale: 255 becomes 32512 and 0 becomes -32768.
    return (float(s) - 128.0f) * 256.0f;
}

// Adds n whole frames from frame `first` (the buffer plays at the output rate). The loop is
// kept plain for the vectorizer.
template <typename Sample, int Channels>
void MixStraight(const Sample* data, uint32_t first, float* sums, size_t n, float gainLeft,
                 float gainRight) {
    const Sample* p = data + size_t(first) * Channels;
    for (size_t k = 0; k < n; ++k) {
        const float left = SampleValue(p[k * Channels]);
        // A mono source feeds the same value to both sides, so the pan gains still split it.
        const float right = Channels == 2 ? SampleValue(p[k * Channels + 1]) : left;
        sums[2 * k] += left * gainLeft;
        sums[2 * k + 1] += right * gainRight;
    }
}

// Adds n frames resampled by linear interpolation between frames i and j.
template <typename Sample, int Channels>
inline void MixInterpolated(const Sample* data, uint32_t i, uint32_t j, float t, float* sums,
                            float gainLeft, float gainRight) {
    const float a = SampleValue(data[size_t(i) * Channels]);
    // Linear blend from frame i toward frame j: with a = 100, the next frame at 300 and t = 0.25,
    // left is 150.
    const float left = a + (SampleValue(data[size_t(j) * Channels]) - a) * t;
    float right = left;
    if constexpr (Channels == 2) {
        const float c = SampleValue(data[size_t(i) * 2 + 1]);
        right = c + (SampleValue(data[size_t(j) * 2 + 1]) - c) * t;
    }
    sums[0] += left * gainLeft;
    sums[1] += right * gainRight;
}

// Adds n frames resampled from `pos` by `step`. The frame after the buffer's last is its first
// again when the buffer loops; a one-shot buffer holds its last frame instead.
template <typename Sample, int Channels>
void MixResampled(const Sample* data, uint32_t count, bool looping, uint64_t pos, uint64_t step,
                  float* sums, size_t n, float gainLeft, float gainRight) {
    // The fraction's top 24 bits, which a float holds exactly.
    constexpr float kFraction = 1.0f / 16777216.0f;
    // Keeps the fraction's top 24 bits so the integer converts to float exactly; 0x80000000 gives
    // 0.5.
    const auto fraction = [](uint64_t p) { return float(int32_t(uint32_t(p) >> 8)) * kFraction; };
    // The frames whose neighbour lies inside the buffer, then those at its end.
    const uint64_t lastStart = uint64_t(count - 1) << 32;
    // Counts the output frames, rounded up, whose position lies before the last frame's start.
    // With count 4 (lastStart 3.0), pos 0 and step 1.5, this gives 2 (positions 0 and 1.5);
    // position 3.0 goes to the second loop.
    const size_t inside =
        pos >= lastStart ? 0 : std::min<size_t>(n, (lastStart - pos + step - 1) / step);
    size_t k = 0;
    for (; k < inside; ++k, pos += step) {
        const uint32_t i = static_cast<uint32_t>(pos >> 32);
        MixInterpolated<Sample, Channels>(data, i, i + 1, fraction(pos), sums + 2 * k, gainLeft,
                                          gainRight);
    }
    for (; k < n; ++k, pos += step) {
        const uint32_t i = static_cast<uint32_t>(pos >> 32);
        // Because MixRun caps n at the buffer's end, i here is always the last frame, count - 1.
        MixInterpolated<Sample, Channels>(data, i, looping ? 0 : i, fraction(pos), sums + 2 * k,
                                          gainLeft, gainRight);
    }
}

template <typename Sample, int Channels>
void MixFrames(const uint8_t* bytes, uint32_t count, bool looping, uint64_t pos, uint64_t step,
               float* sums, size_t n, float gainLeft, float gainRight) {
    const Sample* data = reinterpret_cast<const Sample*>(bytes);
    // An integral position with a step of exactly one frame needs no interpolation, so the plain
    // loop is used.
    if (step == kOne && (pos & (kOne - 1)) == 0) {
        MixStraight<Sample, Channels>(data, static_cast<uint32_t>(pos >> 32), sums, n, gainLeft,
                                      gainRight);
    } else {
        MixResampled<Sample, Channels>(data, count, looping, pos, step, sums, n, gainLeft,
                                       gainRight);
    }
}

// Whether two regions of a ring of `size` units share a unit.
bool RingOverlap(uint64_t a, uint64_t aLength, uint64_t b, uint64_t bLength, uint64_t size) {
    if (aLength == 0 || bLength == 0) {
        return false;
    }
    // A region that covers the whole ring meets any non-empty region.
    if (aLength >= size || bLength >= size) {
        return true;
    }
    // Each test asks whether one region's start lies within the other, measured forward around the
    // ring. With size 8, a = 6 and aLength 4 (frames 6, 7, 0, 1), and b = 1: (1 + 8 - 6) % 8 = 3 <
    // 4, so the regions overlap.
    return (b + size - a) % size < aLength || (a + size - b) % size < bLength;
}

} // namespace

bool IsPlayableFormat(const WAVEFORMATEX& f) {
    // Accepts only plain PCM (tag 1) in mono or stereo at 8 or 16 bits, with a matching block
    // alignment and a rate within the frequency limits.
    return f.wFormatTag == 1 && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
           f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
           f.nSamplesPerSec >= dsb::kFrequencyMin && f.nSamplesPerSec <= dsb::kFrequencyMax;
}

SecondaryBuffer::SecondaryBuffer(std::shared_ptr<SoundMixer> mixer, const WAVEFORMATEX& format,
                                 uint32_t bytes)
    : m_pMixer(std::move(mixer)), m_format(format),
      m_data(bytes / format.nBlockAlign * format.nBlockAlign,
             format.wBitsPerSample == 8 ? uint8_t(128) : uint8_t(0)),
      m_nFrames(bytes / format.nBlockAlign), m_frequency(format.nSamplesPerSec) {
    // Registering lets the mixer call MixInto on this buffer; the destructor unregisters it before
    // the store is freed.
    m_pMixer->Register(this);
}

SecondaryBuffer::~SecondaryBuffer() {
    m_pMixer->Unregister(this);
}

int32_t SecondaryBuffer::Lock(uint32_t offset, uint32_t bytes, void** piece1, uint32_t* bytes1,
                              void** piece2, uint32_t* bytes2, uint32_t flags) {
    if (!piece1 || !bytes1) {
        return kDsErrInvalidParam;
    }
    const uint32_t size = Size();
    if (flags & dsb::kLockEntireBuffer) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) {
        return kDsErrInvalidParam;
    }
    std::lock_guard lock(m_mutex);
    if (m_bLocked) {
        return kDsErrInvalidCall;
    }
    // A region that runs past the end wraps to the start. In a 100-byte buffer, offset 80 with 30
    // bytes gives 20 bytes at 80 and 10 at 0.
    const uint32_t first = std::min(bytes, size - offset);
    // Only a wrapping region needs the second piece pointers; otherwise they may be null.
    if (bytes > first && (!piece2 || !bytes2)) {
        return kDsErrInvalidParam;
    }
    // Records the locked range so that MixRun skips any pass that would read it while the caller
    // writes.
    m_bLocked = true;
    m_lockOffset = offset;
    m_lockBytes = bytes;
    *piece1 = m_data.data() + offset;
    *bytes1 = first;
    if (piece2) {
        *piece2 = bytes > first ? m_data.data() : nullptr;
    }
    if (bytes2) {
        *bytes2 = bytes - first;
    }
    return kDsOk;
}

int32_t SecondaryBuffer::Unlock(void* piece1, uint32_t, void*, uint32_t) {
    std::lock_guard lock(m_mutex);
    // Only the first piece pointer is checked, against the lock's offset; the lengths passed in
    // are not used.
    if (!m_bLocked || piece1 != m_data.data() + m_lockOffset) {
        return kDsErrInvalidCall;
    }
    m_bLocked = false;
    m_lockBytes = 0;
    return kDsOk;
}

int32_t SecondaryBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    std::lock_guard lock(m_mutex);
    const uint32_t frame = static_cast<uint32_t>(m_position >> 32);
    if (play) {
        *play = frame * m_format.nBlockAlign;
    }
    if (write) {
        *write = (frame + 1) % m_nFrames * m_format.nBlockAlign;
    }
    return kDsOk;
}

int32_t SecondaryBuffer::SetCurrentPosition(uint32_t offset) {
    if (offset >= Size()) {
        return kDsErrInvalidParam;
    }
    std::lock_guard lock(m_mutex);
    // Truncates to a frame boundary and clears the fraction: offset 7 with 4-byte frames starts at
    // frame 1.
    m_position = uint64_t(offset / m_format.nBlockAlign) << 32;
    return kDsOk;
}

int32_t SecondaryBuffer::GetStatus(uint32_t* status) {
    if (!status) {
        return kDsErrInvalidParam;
    }
    std::lock_guard lock(m_mutex);
    *status = (m_bPlaying ? dsb::kStatusPlaying : 0) |
              (m_bPlaying && m_bLooping ? dsb::kStatusLooping : 0);
    return kDsOk;
}

int32_t SecondaryBuffer::Play(uint32_t flags) {
    std::lock_guard lock(m_mutex);
    // Play keeps the position, and Stop does not rewind it, so a stopped buffer resumes where it
    // left off.
    m_bPlaying = true;
    m_bLooping = (flags & dsb::kPlayLooping) != 0;
    return kDsOk;
}

int32_t SecondaryBuffer::Stop() {
    std::lock_guard lock(m_mutex);
    m_bPlaying = false;
    return kDsOk;
}

int32_t SecondaryBuffer::SetVolume(int32_t volume) {
    if (volume < kVolumeSilent || volume > kVolumeFull) {
        return kDsErrInvalidParam;
    }
    std::lock_guard lock(m_mutex);
    m_volume = volume;
    UpdateGains();
    return kDsOk;
}

int32_t SecondaryBuffer::GetVolume(int32_t* volume) {
    if (!volume) {
        return kDsErrInvalidParam;
    }
    std::lock_guard lock(m_mutex);
    *volume = m_volume;
    return kDsOk;
}

int32_t SecondaryBuffer::SetPan(int32_t pan) {
    if (pan < dsb::kPanLeft || pan > dsb::kPanRight) {
        return kDsErrInvalidParam;
    }
    std::lock_guard lock(m_mutex);
    m_pan = pan;
    UpdateGains();
    return kDsOk;
}

int32_t SecondaryBuffer::GetPan(int32_t* pan) {
    if (!pan) {
        return kDsErrInvalidParam;
    }
    std::lock_guard lock(m_mutex);
    *pan = m_pan;
    return kDsOk;
}

int32_t SecondaryBuffer::SetFrequency(uint32_t frequency) {
    if (frequency == 0) {
        frequency = m_format.nSamplesPerSec; // the buffer's own rate
    }
    if (frequency < dsb::kFrequencyMin || frequency > dsb::kFrequencyMax) {
        return kDsErrInvalidParam;
    }
    std::lock_guard lock(m_mutex);
    m_frequency = frequency;
    return kDsOk;
}

int32_t SecondaryBuffer::GetFrequency(uint32_t* frequency) {
    if (!frequency) {
        return kDsErrInvalidParam;
    }
    std::lock_guard lock(m_mutex);
    *frequency = m_frequency;
    return kDsOk;
}

// The pan takes its hundredths of a decibel off the other side only, so a centred sound plays
// at the buffer's volume on both.
void SecondaryBuffer::UpdateGains() {
    const double gain = AttenuationToGain(m_volume);
    // Only one side is cut: pan 600 passes -600 to the left gain and 0 to the right.
    m_gainLeft = static_cast<float>(gain * AttenuationToGain(m_pan > 0 ? -m_pan : 0));
    m_gainRight = static_cast<float>(gain * AttenuationToGain(m_pan < 0 ? m_pan : 0));
}

// The frames from `position` that mixing `frames` output frames reads, with the one after the
// last for the interpolation, against the locked region.
bool SecondaryBuffer::ReadsLockedRegion(uint64_t position, uint64_t step, size_t frames) const {
    if (!m_bLocked || frames == 0) {
        return false;
    }
    const uint64_t first = position >> 32;
    // last is the frame under the final output frame. The length first to last + 2 adds the frame
    // after it, which the interpolation reads.
    const uint64_t last = (position + (frames - 1) * step) >> 32;
    const uint64_t align = m_format.nBlockAlign;
    const uint64_t lockFirst = m_lockOffset / align;
    // The lock's frames are rounded outward, so a partly locked frame counts as locked: offset 6,
    // 4 bytes and alignment 4 give frames 1 and 2.
    const uint64_t lockFrames =
        (uint64_t(m_lockOffset) + m_lockBytes + align - 1) / align - lockFirst;
    return RingOverlap(first, last - first + 2, lockFirst, lockFrames, m_nFrames);
}

// Mixes from the play position up to `frames` output frames, stopping at the buffer's end;
// returns the frames mixed.
size_t SecondaryBuffer::MixRun(float* sums, size_t frames, uint64_t step) {
    const uint64_t end = uint64_t(m_nFrames) << 32;
    // n is the number of output frames, rounded up, until the position reaches the end, so the
    // last one may start inside the final frame. With 10 frames left and a step of 1.5, n is 7.
    const size_t n =
        static_cast<size_t>(std::min<uint64_t>(frames, (end - m_position + step - 1) / step));
    // When both gains are zero or the read would cross the region being written, nothing is
    // summed, but the position still advances as if the buffer had played.
    const bool audible =
        (m_gainLeft != 0 || m_gainRight != 0) && !ReadsLockedRegion(m_position, step, n);
    if (audible) {
        const uint8_t* data = m_data.data();
        const bool stereo = m_format.nChannels == 2;
        if (m_format.wBitsPerSample == 16) {
            (stereo ? MixFrames<int16_t, 2> : MixFrames<int16_t, 1>)(data, m_nFrames, m_bLooping,
                                                                     m_position, step, sums, n,
                                                                     m_gainLeft, m_gainRight);
        } else {
            (stereo ? MixFrames<uint8_t, 2> : MixFrames<uint8_t, 1>)(data, m_nFrames, m_bLooping,
                                                                     m_position, step, sums, n,
                                                                     m_gainLeft, m_gainRight);
        }
    }
    m_position += n * step;
    if (m_position >= end) {
        // A looping buffer carries its overshoot, including the fraction, into the next pass; a
        // one-shot buffer stops and rewinds to 0.
        if (m_bLooping) {
            m_position -= end;
        } else {
            m_bPlaying = false;
            m_position = 0;
        }
    }
    return n;
}

void SecondaryBuffer::MixInto(float* sums, size_t frames, uint32_t outputRate) {
    std::lock_guard lock(m_mutex);
    if (m_nFrames == 0 || outputRate == 0) {
        return;
    }
    // step is source frames per output frame in 32.32 fixed point: 22050 Hz played into 44100
    // gives 0x80000000, half a frame.
    const uint64_t step = (uint64_t(m_frequency) << 32) / outputRate;
    size_t done = 0;
    // Each MixRun stops at the buffer's end, so a looping buffer may take several runs to fill the
    // request. After a one-shot buffer stops, the remaining sums are left untouched.
    while (done < frames && m_bPlaying) {
        done += MixRun(sums + 2 * done, frames - done, step);
    }
}

} // namespace velmor
