// The buffer logic every stream control shares: starting a channel (its buffer, the prefill
// of the first half, the play id), refilling one segment per notification, closing the
// channel at the stream's end or on request. A decoder derives from it and supplies Open,
// Fill, GetDataSize and Configure.
#pragma once

#include "sound/IStreamControl.h"
#include "sound/StreamChannel.h"

namespace velmor {

class CStreamControl : public CComImpl<IStreamControl> {
public:
    int32_t QueryInterface(uint32_t iid, void** out) override;

    void Stop(StreamChannel& channel) override;
    int Start(StreamChannel& channel, int frequency, int volume, int pan, bool loop) override;
    int Rewind(StreamChannel&) override { return 1; }
    const WAVEFORMATEX& GetFormat() const override { return m_format; }
    IStreamReader* GetReader() const override { return m_pReader.Get(); }
    int Notify(StreamChannel& channel, int kind) override;

    // Sets the channel's flags to 0, its total and remaining bytes to the stream's size, and
    // its segment and buffer size (eight segments).
    virtual void Configure(StreamChannel& channel) = 0;
    // Fills the first half of the buffer (four segments) and sets the cursors; false when the
    // buffer cannot be locked.
    virtual bool Prefill(StreamChannel& channel);

protected:
    explicit CStreamControl(ComPtr<IStreamReader> reader) : m_pReader(std::move(reader)) {}

    // The byte that sounds like nothing in the channel's format.
    static uint8_t Silence(const StreamChannel& channel) {
        return channel.format.wBitsPerSample == 8 ? 128 : 0;
    }

    WAVEFORMATEX m_format{};
    ComPtr<IStreamReader> m_pReader;
};

} // namespace velmor
