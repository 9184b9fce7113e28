#include "sound/CStreamControl.h"

#include "misc/Debug.h"
#include "sound/SoundDevice.h"

#include <algorithm>
#include <cstring>

namespace velmor {

int32_t CStreamControl::QueryInterface(uint32_t iid, void** out) {
    if (!out) {
        return kQiNoInterface;
    }
    *out = nullptr;
    if (iid != kIidUnknown) {
        return kQiNoInterface;
    }
    AddRef();
    *out = static_cast<IUnknownLike*>(this);
    return kQiOk;
}

int CStreamControl::Start(StreamChannel& channel, int frequency, int volume, int pan, bool loop) {
    channel.writeCursor = 0;
    channel.bytesPlayed = 0;
    channel.lastPlayCursor = 0;
    channel.wrapCount = 0;
    // The frequency (1/4096 units) plays the stream faster or slower through the buffer's rate.
    channel.format = m_format;
    const uint64_t scale = frequency > 0 ? uint64_t(frequency) : 0;
    channel.format.nSamplesPerSec = static_cast<uint32_t>(m_format.nSamplesPerSec * scale / 4096);
    channel.format.nAvgBytesPerSec = static_cast<uint32_t>(m_format.nAvgBytesPerSec * scale / 4096);
    Configure(channel);
    channel.buffer = channel.device->CreateStreamBuffer(channel.format, channel.bufferSize);
    if (!channel.buffer) {
        return -1;
    }
    channel.flags = channel::kPlaying | (loop ? channel::kLooping : 0);
    if (!Prefill(channel)) {
        return 0;
    }
    channel.playId = channel.device->TakePlayId();
    channel.buffer->SetPan(pan);
    channel.buffer->SetVolume(volume);
    channel.buffer->SetCurrentPosition(0);
    channel.buffer->Play(dsb::kPlayLooping);
    return 1;
}

bool CStreamControl::Prefill(StreamChannel& channel) {
    void* piece = nullptr;
    void* piece2 = nullptr;
    uint32_t bytes = 0;
    uint32_t bytes2 = 0;
    if (channel.buffer->Lock(0, 4 * channel.segmentSize, &piece, &bytes, &piece2, &bytes2) !=
        kDsOk) {
        return false;
    }
    // Half the buffer from its start never wraps.
    VELMOR_ASSERT(piece2 == nullptr);
    VELMOR_ASSERT(bytes2 == 0);
    // Fill continues a stream that ends inside the piece, so a loop shorter than half the
    // buffer comes out tiled, without a gap at its end.
    Fill(channel, piece, bytes);
    channel.writeCursor = bytes % channel.bufferSize;
    channel.lastNotified = channel.segmentSize - 1;
    channel.bytesPlayed = 0;
    channel.buffer->Unlock(piece, bytes, piece2, bytes2);
    return true;
}

int CStreamControl::Notify(StreamChannel& channel, int kind) {
    if (channel.flags & channel::kStopRequested) {
        Stop(channel);
        return 1;
    }
    if (kind == kNotifySegment) {
        void* piece = nullptr;
        void* piece2 = nullptr;
        uint32_t bytes = 0;
        uint32_t bytes2 = 0;
        // The write cursor is a whole number of segments into a buffer of eight: no wrap.
        if (channel.buffer->Lock(channel.writeCursor, channel.segmentSize, &piece, &bytes, &piece2,
                                 &bytes2) != kDsOk) {
            return 0; // the old audio plays again; the next notification fills this segment
        }
        if (!channel.EndDelivered() || channel.Loops()) {
            Fill(channel, piece, bytes);
        } else {
            std::memset(piece, Silence(channel), bytes);
        }
        channel.buffer->Unlock(piece, bytes, piece2, bytes2);
        channel.writeCursor = (channel.writeCursor + channel.segmentSize) % channel.bufferSize;
        return 1;
    }
    if (kind == kNotifyPlayed && channel.EndDelivered() && !channel.Loops()) {
        Stop(channel);
    }
    return 1;
}

// The channel may hold the last reference to this control: nothing of it is used after the
// channel lets go.
void CStreamControl::Stop(StreamChannel& channel) {
    if (channel.buffer) {
        void* piece = nullptr;
        void* piece2 = nullptr;
        uint32_t bytes = 0;
        uint32_t bytes2 = 0;
        const uint32_t half = std::min(4 * channel.segmentSize, channel.buffer->Size());
        if (half > 0 && channel.buffer->Lock(0, half, &piece, &bytes, &piece2, &bytes2) == kDsOk) {
            std::memset(piece, Silence(channel), bytes);
            channel.buffer->Unlock(piece, bytes, piece2, bytes2);
        }
    }
    channel.device->ReleaseChannel(channel);
}

} // namespace velmor
