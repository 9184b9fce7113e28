// The sound device: the mixer and its output, the four stream channels with their lock and
// play ids, the update pass that refills them, the streaming thread that runs it every 10 ms,
// and the static wave slots.
//
// Two ways to run it. With a real-time output the device starts a streaming thread and the
// output's own thread pulls Mix. With an output stepped in virtual time (or none) there is no
// thread and no clock: every pull mixes and then runs one update pass, and a caller can do
// the same by hand with Step, or with Mix and RunUpdatePass.
//
// Threads: every operation but Mix takes the channel lock, a recursive mutex that the update
// pass holds throughout; Mix takes only the mixer's and the buffers' locks.
#pragma once

#include "archive/IArchive.h"
#include "sound/IStreamControl.h"
#include "sound/SecondaryBuffer.h"
#include "sound/SoundParameters.h"
#include "sound/StreamChannel.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace velmor {

class SoundMixer;
class SoundOutput;

// A whole RIFF wave file kept in memory and the buffer made from it.
struct StaticWaveSlot {
    std::vector<uint8_t> bytes;
    ComPtr<SecondaryBuffer> buffer;
};

class SoundDevice {
public:
    static constexpr int kChannelCount = 4;
    static constexpr int kStaticSlotCount = 128;
    // Frequency arguments are multipliers in 1/4096: this plays a stream at its own rate.
    static constexpr int kNormalFrequency = 4096;

    SoundDevice();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // Clears the channels and slots and opens `output` (which must outlive the device's run).
    // Returns 0 on success, also when sound is off or there is no output to open (sound is
    // then unavailable); otherwise a DirectSound-style code after a "DirectSound" box.
    int32_t Init(const SoundParameters& parameters, SoundOutput* output);
    // Stops the thread and the output, closes the channels and frees the static slots.
    void Shutdown();
    bool IsAvailable() const { return m_bAvailable.load(std::memory_order_acquire); }
    const SoundParameters& Parameters() const { return m_parameters; }
    // Whether a streaming thread runs the update passes.
    bool HasStreamingThread() const { return m_thread.joinable(); }

    // The mix of every playing buffer (silence while sound is unavailable). Any thread.
    void Mix(int16_t* out, size_t frames);
    // One pass over the channels: close what was asked to stop, refill each segment the play
    // cursor has left, close streams played to their end.
    void RunUpdatePass();
    // Mix, then one update pass: what each pull of an output in virtual time does.
    void Step(int16_t* out, size_t frames);

    // Plays an Ogg Vorbis file of `archive` (or of the file system without one) on `channel`
    // (-1: the first free one). Frequency in 1/4096, volume and pan in hundredths of a
    // decibel. Returns the play id, or -1 (no sound, the channel busy, the file missing or not
    // Ogg Vorbis).
    int32_t PlayStream(IArchive* archive, std::u16string_view path, int channel, bool loop,
                       int frequency, int volume, int pan);
    // Starts `control` on a channel (-1: the first free one) and returns the play id, or -1.
    // On success the channel takes over the caller's reference (`control` ends empty); after a
    // failure the caller still holds it and the channel is free.
    int32_t StartChannel(int channel, ComPtr<IStreamControl>& control, int frequency, int volume,
                         int pan, bool loop);
    // Stops the channel playing `playId`; an id that plays nowhere does nothing.
    void StopChannel(int32_t playId);
    // Stops channel `number` whatever plays on it.
    void StopChannelAt(int number);
    // 1 while a channel plays `playId`, else 0. GetChannelState gives the same answer.
    int IsChannelPlaying(int32_t playId);
    int GetChannelState(int32_t playId) { return IsChannelPlaying(playId); }
    // The play id of channel `number`; -1 when it is free or does not exist.
    int32_t GetChannelId(int number);
    // Sets the volume (hundredths of a decibel) of the channel playing `playId`; false when
    // no channel with a buffer plays it.
    bool SetChannelVolume(int32_t playId, int32_t volume);
    // The volume of the whole mix, hundredths of a decibel (0 while sound is unavailable).
    void SetMasterVolume(int32_t volume);
    int32_t MasterVolume() const;

    // Keeps a copy of a whole RIFF wave file in slot 0 … 127 and makes a buffer of its samples;
    // false (and the slot empty) when the data cannot be parsed or the buffer not filled.
    bool LoadStaticWave(int slot, const void* bytes, size_t length);
    // The slot's buffer, or none.
    SecondaryBuffer* StaticWave(int slot);

    // A looping stream buffer of `bytes` bytes; none when it cannot be made. The "DirectSound"
    // box naming the format is then shown by the PlayStream or StartChannel that asked for it,
    // once it has let go of the channel lock.
    ComPtr<SecondaryBuffer> CreateStreamBuffer(const WAVEFORMATEX& format, uint32_t bytes);

    // For the stream controls (channel lock held): the next play id, and freeing a channel
    // (its buffer stopped and released, its control released, flags 0, play id -1).
    int32_t TakePlayId();
    void ReleaseChannel(StreamChannel& channel);

    // The channel table, for inspection; hold ChannelLock() while reading it.
    const StreamChannel& Channel(int number) const { return m_channels[number]; }
    std::recursive_mutex& ChannelLock() { return m_channelLock; }

private:
    // A stream buffer that could not be made, kept for its box.
    struct BufferFailure {
        int32_t error = 0;
        WAVEFORMATEX format;
    };

    void ResetChannels();
    int32_t OpenAndStart(IArchive* archive, std::u16string_view path, int channel, bool loop,
                         int frequency, int volume, int pan);
    int32_t StartLocked(int channel, ComPtr<IStreamControl>& control, int frequency, int volume,
                        int pan, bool loop);
    // Shows the box of the stream buffer that could not be made, if any; call it without the
    // channel lock.
    void ShowBufferFailure();
    void UpdateChannel(StreamChannel& channel);
    void RequestStop(StreamChannel& channel);
    StreamChannel* FindChannel(int32_t playId);
    void StreamingThread();

    SoundParameters m_parameters;
    std::atomic<bool> m_bAvailable{false};
    std::shared_ptr<SoundMixer> m_pMixer;
    SoundOutput* m_pOutput = nullptr;

    std::recursive_mutex m_channelLock;
    std::array<StreamChannel, kChannelCount> m_channels;
    int32_t m_nextPlayId = 0;
    std::optional<BufferFailure> m_bufferFailure; // under the channel lock
    std::array<StaticWaveSlot, kStaticSlotCount> m_staticSlots;

    std::thread m_thread;
    std::atomic<bool> m_bStopRequest{false};
    std::atomic<bool> m_bStopped{false};
};

} // namespace velmor
