/*
 * Runs the stream channels and the static wave slots over one software mixer and an output. Init
 * opens the output with a pull callback. A real-time output pulls the mixer directly while a
 * streaming thread runs an update pass every 10 ms; an output in virtual time pulls Step instead.
 * Each pass runs under the recursive channel lock. It frees channels asked to stop and notifies
 * each channel's control once for every buffer segment the play cursor has left. A buffer-creation
 * failure is recorded under the lock and shown as a box only after the caller lets go of it.
 */
#include "sound/SoundDevice.h"

#include "lib/Format.h"
#include "misc/Debug.h"
#include "platform/Platform.h"
#include "sound/Attenuation.h"
#include "sound/CStreamControl_Ogg.h"
#include "sound/RiffWave.h"
#include "sound/SoundMixer.h"
#include "sound/SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace velmor {

namespace {

constexpr auto kPassInterval = std::chrono::milliseconds(10);
// Each stream buffer is split into this many segments of channel.segmentSize bytes, and
// UpdateChannel counts the cursor's progress in segments modulo 8.
constexpr uint32_t kSegmentsPerBuffer = 8;

void Trace(std::string_view event, const std::string& details) {
    if (HasPlatform()) {
        GetPlatform().Trace(event, details);
    }
}

} // namespace

SoundDevice::SoundDevice() {
    ResetChannels();
}

SoundDevice::~SoundDevice() {
    Shutdown();
}

void SoundDevice::ResetChannels() {
    for (int i = 0; i < kChannelCount; ++i) {
        // Each channel starts with no buffer, which makes it free, and is then given its index and
        // a pointer back to this device.
        m_channels[i] = StreamChannel{};
        m_channels[i].number = i;
        m_channels[i].device = this;
    }
}

int32_t SoundDevice::Init(const SoundParameters& parameters, SoundOutput* output) {
    // Any earlier run is torn down first, so Init may be called again: the old thread is joined
    // and the old output closed.
    Shutdown();
    m_parameters = parameters;
    m_parameters.streamSize = StreamSizeForSetting(parameters.streamSize);
    {
        std::lock_guard lock(m_channelLock);
        ResetChannels();
        for (StaticWaveSlot& slot : m_staticSlots) {
            slot = StaticWaveSlot{};
        }
    }
    // Shutdown leaves the stop flag set after joining a thread, so it must be cleared here or a
    // new streaming thread would exit on its first check.
    m_bStopRequest = false;
    m_bStopped = false;
    // With sound off or no output the device stays unavailable, so every later start returns -1,
    // yet Init still reports success.
    if (!parameters.soundOn || !output) {
        return 0;
    }
    // The mix is always 16-bit stereo; the rate is the output's.
    if (parameters.channels != 2 || parameters.bitsPerSample != 16 ||
        parameters.sampleRate < dsb::kFrequencyMin || parameters.sampleRate > dsb::kFrequencyMax) {
        ShowMessage(u"DirectSound", u"SetPrimaryFormat(%x)",
                    static_cast<uint32_t>(kDsErrBadFormat));
        return kDsErrBadFormat;
    }
    m_pMixer = SoundMixer::Create(parameters.sampleRate);
    m_pOutput = output;
    // The device is marked available before Open. If Open fails, Shutdown clears the flag, joins
    // the thread just started and drops the mixer.
    m_bAvailable = true;
    SoundPull pull;
    if (output->IsRealTime()) {
        m_thread = std::thread(&SoundDevice::StreamingThread, this);
        // The real-time pull keeps its own reference to the mixer and touches neither the device
        // nor the channel lock, so the output's thread never waits on an update pass.
        pull = [mixer = m_pMixer](int16_t* out, size_t frames) { mixer->Mix(out, frames); };
    } else {
        pull = [this](int16_t* out, size_t frames) { Step(out, frames); };
    }
    if (!output->Open(parameters.sampleRate, std::move(pull))) {
        m_pOutput = nullptr; // no audio to play through: run without sound
        Shutdown();
    }
    return 0;
}

void SoundDevice::Shutdown() {
    if (m_thread.joinable()) {
        m_bStopRequest = true;
        m_thread.join();
    }
    if (m_pOutput) {
        m_pOutput->Close();
        m_pOutput = nullptr;
    }
    // The lock is taken only after the join: a pass on the streaming thread waits for this lock,
    // so joining while holding it would never return.
    std::lock_guard lock(m_channelLock);
    for (StreamChannel& channel : m_channels) {
        ReleaseChannel(channel);
    }
    for (StaticWaveSlot& slot : m_staticSlots) {
        slot = StaticWaveSlot{};
    }
    m_bAvailable = false;
    m_pMixer.reset();
}

void SoundDevice::StreamingThread() {
    // FIXME: the thread priority is kept but not applied; raising it needs rights that a
    // player's session does not have, and the 10 ms passes have segments of slack.
    while (!m_bStopRequest.load(std::memory_order_acquire)) {
        RunUpdatePass();
        std::this_thread::sleep_for(kPassInterval);
    }
    m_bStopped = true;
}

void SoundDevice::Mix(int16_t* out, size_t frames) {
    if (m_pMixer) {
        m_pMixer->Mix(out, frames);
    } else {
        // Silence while there is no mixer: two 16-bit samples a frame, so 512 frames clear 2048
        // bytes.
        std::memset(out, 0, frames * 2 * sizeof(int16_t));
    }
}

void SoundDevice::Step(int16_t* out, size_t frames) {
    // Mixing first moves the play cursors, so the pass that follows sees the segments this pull
    // consumed.
    Mix(out, frames);
    RunUpdatePass();
}

void SoundDevice::RunUpdatePass() {
    std::lock_guard lock(m_channelLock);
    for (StreamChannel& channel : m_channels) {
        UpdateChannel(channel);
    }
}

// The segment the play cursor must enter for the next notification is the one after the last
// notified byte. Normally the cursor is still in the segment before it (nothing to do) or has
// just entered it (one notification); a late pass, or a long stretch mixed at once, can find
// it further on, and each segment it has left is handed back in turn.
void SoundDevice::UpdateChannel(StreamChannel& channel) {
    if (!channel.buffer) {
        return;
    }
    if (channel.flags & channel::kStopRequested) {
        ReleaseChannel(channel);
        return;
    }
    uint32_t play = 0;
    if (channel.buffer->GetCurrentPosition(&play, nullptr) != kDsOk) {
        return;
    }
    // A cursor smaller than the one from the last pass is counted as one trip past the buffer's
    // end.
    if (play < channel.lastPlayCursor) {
        ++channel.wrapCount;
    }
    channel.lastPlayCursor = play;

    // The control may close the channel and with it let go of the channel's reference.
    ComPtr<IStreamControl> control = channel.control;
    const uint32_t seg = channel.segmentSize;
    // With seg 4096 and lastNotified 4095, next is 4096 / 4096 % 8 = 1.
    const uint32_t next = (channel.lastNotified + 1) / seg % kSegmentsPerBuffer;
    // This is how many segments the cursor's segment lies past `next`, modulo 8: play 13000 is in
    // segment 3, giving (3 + 8 - 1) % 8 = 2.
    const uint32_t ahead = (play / seg + kSegmentsPerBuffer - next) % kSegmentsPerBuffer;
    // An ahead of 7 means the cursor is still in the segment just before `next`, as with play
    // 3000, so nothing is handed back. Otherwise ahead + 1 segments are handed back: 3 for play
    // 13000, and 1 for play 5000 (segment 1, ahead 0).
    const uint32_t passed = ahead == kSegmentsPerBuffer - 1 ? 0 : ahead + 1;
    for (uint32_t i = 0; i < passed; ++i) {
        channel.bytesPlayed += seg;
        control->Notify(channel, kNotifySegment);
        // Notify may have released the channel; its buffer is then gone and lastNotified must stay
        // as it is.
        if (!channel.buffer) {
            return;
        }
        // Advances one segment and wraps at the buffer's size: 4095 becomes 8191, then 12287.
        channel.lastNotified = (channel.lastNotified + seg) % channel.bufferSize;
    }
    if (channel.EndDelivered() && !channel.Loops() && channel.bytesPlayed >= channel.totalBytes) {
        control->Notify(channel, kNotifyPlayed);
    }
}

void SoundDevice::ReleaseChannel(StreamChannel& channel) {
    if (channel.buffer) {
        // The buffer is stopped before its reference is dropped, so the mixer skips it even while
        // other references keep it alive.
        channel.buffer->Stop();
    }
    channel.buffer.Reset();
    channel.control.Reset();
    channel.flags = 0;
    channel.playId = -1;
}

int32_t SoundDevice::TakePlayId() {
    const int32_t id = m_nextPlayId;
    // Masked to 31 bits so that ids stay non-negative and -1 keeps meaning none: after 0x7FFFFFFF
    // comes 0.
    m_nextPlayId = static_cast<int32_t>((uint32_t(id) + 1) & 0x7FFFFFFFu);
    return id;
}

ComPtr<SecondaryBuffer> SoundDevice::CreateStreamBuffer(const WAVEFORMATEX& format,
                                                        uint32_t bytes) {
    std::lock_guard lock(m_channelLock);
    int32_t error = kDsErrInvalidCall;
    ComPtr<SecondaryBuffer> buffer =
        m_pMixer ? m_pMixer->CreateBuffer(format, bytes, &error) : nullptr;
    if (!buffer) {
        // Only the latest failure is kept; ShowBufferFailure shows it later, outside the lock.
        m_bufferFailure = BufferFailure{error, format};
    }
    return buffer;
}

// The box waits for the channel lock to be let go: it is modal, and held under the lock it
// would stop the update passes for as long as it stays open, so that every other channel
// played the old contents of its buffer round and round.
void SoundDevice::ShowBufferFailure() {
    std::optional<BufferFailure> failure;
    {
        std::lock_guard lock(m_channelLock);
        // Taking the failure out under the lock also clears it, so the box for each failure is
        // shown once.
        failure = std::exchange(m_bufferFailure, std::nullopt);
    }
    if (!failure) {
        return;
    }
    const WAVEFORMATEX& format = failure->format;
    ShowMessage(u"DirectSound",
                u"CreateStreamBuffer(%X)\r\n  wFormatTag=%4X\r\n  nChannels=%d\r\n  "
                u"nSamplesPerSec=%d\r\n  nAvgBytesPerSec=%d\r\n  nBlockAlign=%d\r\n  "
                u"wBitsPerSample=%d\r\n  cbSize=%d\r\n",
                static_cast<uint32_t>(failure->error), format.wFormatTag, int(format.nChannels),
                int(format.nSamplesPerSec), int(format.nAvgBytesPerSec), int(format.nBlockAlign),
                int(format.wBitsPerSample), int(format.cbSize));
}

int32_t SoundDevice::PlayStream(IArchive* archive, std::u16string_view path, int channel, bool loop,
                                int frequency, int volume, int pan) {
    std::unique_lock lock(m_channelLock);
    const int32_t id = OpenAndStart(archive, path, channel, loop, frequency, volume, pan);
    lock.unlock();
    ShowBufferFailure();
    return id;
}

int32_t SoundDevice::OpenAndStart(IArchive* archive, std::u16string_view path, int channel,
                                  bool loop, int frequency, int volume, int pan) {
    if (!IsAvailable()) {
        return -1;
    }
    ComPtr<IStreamReader> reader =
        archive ? CreateStreamArchiveReader(archive) : CreateStreamFileReader();
    if (!reader) {
        return -1;
    }
    ComPtr<IStreamControl> control = CreateOggStreamControl(std::move(reader));
    if (!control->Open(path)) {
        return -1;
    }
    const int32_t id = StartLocked(channel, control, frequency, volume, pan, loop);
    if (StreamChannel* started = FindChannel(id)) {
        Trace("sound", Format8("%d %s", started->number, path));
    }
    return id;
}

int32_t SoundDevice::StartChannel(int number, ComPtr<IStreamControl>& control, int frequency,
                                  int volume, int pan, bool loop) {
    std::unique_lock lock(m_channelLock);
    const int32_t id = StartLocked(number, control, frequency, volume, pan, loop);
    lock.unlock();
    ShowBufferFailure();
    return id;
}

int32_t SoundDevice::StartLocked(int number, ComPtr<IStreamControl>& control, int frequency,
                                 int volume, int pan, bool loop) {
    // A number of -1 asks for any free channel; a channel counts as free when it has no buffer.
    if (!IsAvailable() || !control || number < -1 || number >= kChannelCount) {
        return -1;
    }
    StreamChannel* channel = nullptr;
    if (number == -1) {
        for (StreamChannel& c : m_channels) {
            if (!c.buffer) {
                channel = &c;
                break;
            }
        }
    } else if (!m_channels[number].buffer) {
        channel = &m_channels[number];
    }
    if (!channel) {
        return -1; // every channel busy, or the one asked for
    }
    // The channel holds its own reference while the control starts. Any result other than 1 frees
    // the channel, which drops that reference and leaves the caller's.
    channel->control = control;
    if (control->Start(*channel, frequency, volume, pan, loop) != 1) {
        ReleaseChannel(*channel);
        return -1;
    }
    control.Reset(); // the channel's reference now
    return channel->playId;
}

StreamChannel* SoundDevice::FindChannel(int32_t playId) {
    if (playId < 0) {
        return nullptr;
    }
    for (StreamChannel& channel : m_channels) {
        if (channel.playId == playId) {
            return &channel;
        }
    }
    return nullptr;
}

void SoundDevice::RequestStop(StreamChannel& channel) {
    if (!channel.buffer || !(channel.flags & channel::kPlaying)) {
        return;
    }
    channel.flags |= channel::kStopRequested;
    Trace("stop", Format8("%d", channel.number));
    // The pass runs at once under the lock that is already held, which the recursive mutex allows,
    // so the channel is already free when StopChannel returns.
    RunUpdatePass();
}

void SoundDevice::StopChannel(int32_t playId) {
    std::lock_guard lock(m_channelLock);
    if (StreamChannel* channel = FindChannel(playId)) {
        RequestStop(*channel);
    }
}

void SoundDevice::StopChannelAt(int number) {
    std::lock_guard lock(m_channelLock);
    if (number >= 0 && number < kChannelCount) {
        RequestStop(m_channels[number]);
    }
}

int SoundDevice::IsChannelPlaying(int32_t playId) {
    std::lock_guard lock(m_channelLock);
    const StreamChannel* channel = FindChannel(playId);
    return channel && channel->buffer && (channel->flags & channel::kPlaying) ? 1 : 0;
}

int32_t SoundDevice::GetChannelId(int number) {
    std::lock_guard lock(m_channelLock);
    return number >= 0 && number < kChannelCount ? m_channels[number].playId : -1;
}

bool SoundDevice::SetChannelVolume(int32_t playId, int32_t volume) {
    std::lock_guard lock(m_channelLock);
    StreamChannel* channel = FindChannel(playId);
    if (!channel || !channel->buffer) {
        return false;
    }
    channel->buffer->SetVolume(std::clamp(volume, kVolumeSilent, kVolumeFull));
    return true;
}

void SoundDevice::SetMasterVolume(int32_t volume) {
    if (m_pMixer) {
        m_pMixer->SetMasterVolume(volume);
    }
}

int32_t SoundDevice::MasterVolume() const {
    return m_pMixer ? m_pMixer->MasterVolume() : kVolumeFull;
}

bool SoundDevice::LoadStaticWave(int slot, const void* bytes, size_t length) {
    if (slot < 0 || slot >= kStaticSlotCount) {
        return false;
    }
    std::lock_guard lock(m_channelLock);
    StaticWaveSlot& s = m_staticSlots[slot];
    // The slot is emptied first, so every failure below leaves it empty, and a call with null
    // bytes simply clears it.
    s = StaticWaveSlot{};
    if (!m_pMixer || !bytes) {
        return false;
    }
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    s.bytes.assign(p, p + length);
    RiffWave wave;
    ComPtr<SecondaryBuffer> buffer;
    if (RiffWave::Parse(s.bytes.data(), s.bytes.size(), wave)) {
        // CreateBuffer refuses a format the mixer cannot play or data smaller than one frame, and
        // that is then reported as a parse failure.
        buffer = m_pMixer->CreateBuffer(wave.format, wave.dataBytes);
    }
    if (!buffer) {
        DebugPrint(u"Could not parse wave resource!\n");
        s = StaticWaveSlot{};
        return false;
    }
    void* piece = nullptr;
    uint32_t pieceBytes = 0;
    if (buffer->Lock(0, 0, &piece, &pieceBytes, nullptr, nullptr, dsb::kLockEntireBuffer) !=
        kDsOk) {
        DebugPrint(u"Could not fill sound buffer!\n");
        s = StaticWaveSlot{};
        return false;
    }
    // Copies no more than both the locked piece and the wave's data hold.
    std::memcpy(piece, wave.data, std::min<size_t>(pieceBytes, wave.dataBytes));
    buffer->Unlock(piece, pieceBytes, nullptr, 0);
    s.buffer = std::move(buffer);
    return true;
}

SecondaryBuffer* SoundDevice::StaticWave(int slot) {
    if (slot < 0 || slot >= kStaticSlotCount) {
        return nullptr;
    }
    std::lock_guard lock(m_channelLock);
    // Nothing here keeps the buffer alive for the caller; loading the slot again, or Shutdown,
    // drops the slot's reference.
    return m_staticSlots[slot].buffer.Get();
}

} // namespace velmor
