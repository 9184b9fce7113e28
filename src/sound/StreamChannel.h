// One of the sound device's four stream channels: a looping buffer of eight segments that
// the update pass keeps filled, a segment at a time, from the stream control playing on it.
// The fields belong to the channel lock of the device.
#pragma once

#include "lib/ComPtr.h"
#include "lib/WinTypes.h"
#include "sound/SecondaryBuffer.h"

#include <cstdint>

namespace velmor {

class IStreamControl;
class SoundDevice;

namespace channel {
constexpr uint32_t kPlaying = 1;       // a stream plays on the channel
constexpr uint32_t kEndDelivered = 2;  // Fill has handed over the stream's last byte
constexpr uint32_t kLooping = 4;       // the stream starts over at its end
constexpr uint32_t kStopRequested = 8; // the next update pass closes the channel
} // namespace channel

struct StreamChannel {
    int number = 0; // 0 … 3, fixed
    SoundDevice* device = nullptr;
    uint64_t totalBytes = 0;     // the stream's whole length as PCM bytes
    uint64_t remainingBytes = 0; // bytes of the current pass not yet handed over by Fill
    uint32_t writeCursor = 0;    // where the next segment is written
    uint32_t lastNotified = 0;   // last byte of the segment most recently handed back
    uint64_t bytesPlayed = 0;    // bytes the play cursor has passed, in whole segments
    uint32_t lastPlayCursor = 0;
    uint32_t wrapCount = 0;         // how often the play cursor went back to the start
    uint32_t segmentSize = 0;       // bytes
    uint32_t bufferSize = 0;        // eight segments
    uint32_t flags = 0;             // channel::
    WAVEFORMATEX format;            // the buffer's format (its rate scaled by the frequency)
    ComPtr<SecondaryBuffer> buffer; // none while the channel is free
    ComPtr<IStreamControl> control; // the channel's own reference
    int32_t playId = -1;            // -1 while free

    bool Loops() const { return (flags & channel::kLooping) != 0; }
    bool EndDelivered() const { return (flags & channel::kEndDelivered) != 0; }
};

} // namespace velmor
