// A source of PCM for a stream channel: opened on a file, it configures the channel's buffer,
// fills it ahead of the play cursor and answers the channel's notifications. Every call
// after Open runs under the device's channel lock, so a control never runs on two threads
// at once.
#pragma once

#include "archive/IArchive.h"
#include "lib/ComPtr.h"
#include "lib/WinTypes.h"

#include <cstdint>
#include <string_view>

namespace velmor {

struct StreamChannel;

// Notification kinds.
constexpr int kNotifySegment = 0; // the play cursor entered the next segment
constexpr int kNotifyPlayed = 1;  // a stream that does not loop has been played to its end

class IStreamControl : public IUnknownLike {
public:
    // Binds the control to a file of its reader; false when it cannot be read or decoded.
    virtual bool Open(std::u16string_view path) = 0;
    // Closes the channel: silences and releases its buffer and releases the control.
    virtual void Stop(StreamChannel& channel) = 0;
    // Makes, fills and starts the channel's buffer: 1 on success, 0 when the prefill failed,
    // -1 when no buffer could be made.
    virtual int Start(StreamChannel& channel, int frequency, int volume, int pan, bool loop) = 0;
    // Moves back to the stream's first sample.
    virtual int Rewind(StreamChannel& channel) = 0;
    // Writes `bytes` bytes of PCM for the channel, padded with silence; returns the bytes
    // decoded.
    virtual uint32_t Fill(StreamChannel& channel, void* buffer, uint32_t bytes) = 0;
    virtual const WAVEFORMATEX& GetFormat() const = 0;
    // Total PCM bytes of the stream.
    virtual uint64_t GetDataSize() const = 0;
    virtual IStreamReader* GetReader() const = 0;
    // Answers a notification of the update pass (kNotifySegment, kNotifyPlayed); 0 when a
    // segment could not be refilled.
    virtual int Notify(StreamChannel& channel, int kind) = 0;
};

} // namespace velmor
