#include "sound/CStreamControl_Ogg.h"

#include "sound/SoundDevice.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

namespace velmor {

namespace {

// Decoding errors in a row after which the rest of a read is given up as silence: a damaged
// stream can report errors without consuming data, and a refill must end.
constexpr int kMaxReadErrors = 64;

// The longest stream taken at its word, in frames (about 90 days at 44.1 kHz): a damaged
// header may claim any length.
constexpr int64_t kMaxFrames = int64_t(1) << 38;

} // namespace

ComPtr<IStreamControl> CStreamControl_Ogg::Create(ComPtr<IStreamReader> reader) {
    return ComPtr<IStreamControl>::Adopt(new CStreamControl_Ogg(std::move(reader)));
}

ComPtr<IStreamControl> CreateOggStreamControl(ComPtr<IStreamReader> reader) {
    return CStreamControl_Ogg::Create(std::move(reader));
}

CStreamControl_Ogg::CStreamControl_Ogg(ComPtr<IStreamReader> reader)
    : CStreamControl(std::move(reader)), m_pDecoder(std::make_unique<OggVorbis_File>()) {
    std::memset(m_pDecoder.get(), 0, sizeof(OggVorbis_File));
}

CStreamControl_Ogg::~CStreamControl_Ogg() {
    Close();
}

void CStreamControl_Ogg::Close() {
    if (m_bDecoderOpen) {
        ov_clear(m_pDecoder.get());
        m_bDecoderOpen = false;
    }
    std::memset(m_pDecoder.get(), 0, sizeof(OggVorbis_File));
    if (m_pReader) {
        m_pReader->Close();
    }
}

bool CStreamControl_Ogg::Open(std::u16string_view path) {
    Close();
    if (!m_pReader || !m_pReader->Open(path)) {
        return false;
    }
    m_sourceSize = m_pReader->GetSize();
    m_sourcePos = 0;
    if (m_sourceSize <= 0 || m_sourceSize > INT32_MAX) {
        Close();
        return false;
    }
    const ov_callbacks callbacks{ReadSource, SeekSource, CloseSource, TellSource};
    if (ov_open_callbacks(this, m_pDecoder.get(), nullptr, 0, callbacks) != 0) {
        std::memset(m_pDecoder.get(), 0, sizeof(OggVorbis_File)); // cleared by the failed open
        Close();
        return false;
    }
    m_bDecoderOpen = true;
    if (!ReadFormat()) {
        Close();
        return false;
    }
    return true;
}

// The PCM format of the decoder's output, the same for every link, and the stream's size.
bool CStreamControl_Ogg::ReadFormat() {
    OggVorbis_File* vf = m_pDecoder.get();
    const vorbis_info* info = ov_info(vf, -1);
    if (!info || info->channels < 1 || info->channels > 2 ||
        info->rate < long(dsb::kFrequencyMin) || info->rate > long(dsb::kFrequencyMax)) {
        return false;
    }
    for (long link = 0; link < ov_streams(vf); ++link) {
        const vorbis_info* other = ov_info(vf, static_cast<int>(link));
        if (!other || other->channels != info->channels || other->rate != info->rate) {
            return false;
        }
    }
    const ogg_int64_t frames = ov_pcm_total(vf, -1);
    if (frames <= 0) {
        return false;
    }
    m_format = WAVEFORMATEX{};
    m_format.wFormatTag = 1;
    m_format.nChannels = static_cast<uint16_t>(info->channels);
    m_format.nSamplesPerSec = static_cast<uint32_t>(info->rate);
    m_format.wBitsPerSample = 16;
    m_format.nBlockAlign = static_cast<uint16_t>(m_format.nChannels * 2);
    m_format.nAvgBytesPerSec = m_format.nBlockAlign * m_format.nSamplesPerSec;
    m_format.cbSize = 0;
    m_dataSize = uint64_t(std::min<int64_t>(frames, kMaxFrames)) * m_format.nBlockAlign;
    return true;
}

// A segment is a number of eighths of a second at the stream's own rate, whole frames of the
// channel's format.
void CStreamControl_Ogg::Configure(StreamChannel& channel) {
    channel.flags = 0;
    channel.totalBytes = m_dataSize;
    channel.remainingBytes = m_dataSize;
    const uint64_t align = channel.format.nBlockAlign ? channel.format.nBlockAlign : 1;
    const uint64_t eighths = static_cast<uint64_t>(channel.device->Parameters().streamSize);
    uint64_t segment = uint64_t(m_format.nSamplesPerSec) * align * eighths / 8;
    segment = std::max<uint64_t>(align, (segment + align - 1) / align * align);
    channel.segmentSize = static_cast<uint32_t>(segment);
    channel.bufferSize = static_cast<uint32_t>(8 * segment);
}

int CStreamControl_Ogg::Rewind(StreamChannel&) {
    if (m_bDecoderOpen) {
        ov_pcm_seek(m_pDecoder.get(), 0);
    }
    return 1;
}

uint32_t CStreamControl_Ogg::ReadPcm(uint8_t* buffer, uint32_t bytes, bool& atEnd) {
    atEnd = false;
    if (!m_bDecoderOpen) {
        return 0;
    }
    uint32_t total = 0;
    int errors = 0;
    while (bytes > 0) {
        const long n =
            ov_read(m_pDecoder.get(), reinterpret_cast<char*>(buffer),
                    static_cast<int>(std::min<uint32_t>(bytes, INT_MAX)), 0, 2, 1, &m_link);
        if (n > 0) {
            buffer += n;
            bytes -= static_cast<uint32_t>(n);
            total += static_cast<uint32_t>(n);
            errors = 0;
        } else if (n == 0) {
            atEnd = true; // the end of the data
            break;
        } else if (++errors >= kMaxReadErrors) {
            break; // data that does not decode
        }
    }
    return total;
}

// The decoder has reached the end of the data `got` bytes into a piece of the pass, before the
// length the stream claims: the last page's granule position, which a damaged or hand-edited
// file can set to anything, may promise far more than the pages hold. The pass ends where the
// data end, and that is the stream's length from now on, so that a stream that does not loop
// closes its channel on time instead of playing silence for the length claimed, and a loop
// starts over there. Returns the bytes the piece now takes of the pass.
uint32_t CStreamControl_Ogg::EndPassEarly(StreamChannel& channel, uint32_t got, uint32_t want) {
    const uint64_t passBytes = m_dataSize - channel.remainingBytes + got;
    if (passBytes == 0 && channel.Loops()) {
        // A loop of nothing but damage keeps the length claimed and plays silence, rather
        // than starting over without end inside one piece.
        return want;
    }
    m_dataSize = passBytes;
    channel.totalBytes = passBytes;
    channel.remainingBytes = got;
    return got;
}

// Fills the piece from where the channel's pass stands. At the stream's end a looping stream
// starts over as often as the piece needs, so that a loop shorter than a piece comes out
// tiled end to start; each further whole pass is a copy of the first one decoded in the piece.
// A stream that does not loop ends in silence.
uint32_t CStreamControl_Ogg::Fill(StreamChannel& channel, void* buffer, uint32_t bytes) {
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const uint8_t silence = Silence(channel);
    if (m_dataSize == 0) { // never opened, or nothing decoded: no pass would ever end
        std::memset(out, silence, bytes);
        return 0;
    }
    if (channel.EndDelivered()) {
        if (!channel.Loops()) {
            return 0;
        }
        channel.flags &= ~channel::kEndDelivered;
        channel.remainingBytes = m_dataSize;
        Rewind(channel);
    }
    uint32_t written = 0;
    uint32_t decoded = 0;
    const uint32_t kNoPass = UINT32_MAX;
    uint32_t wholePass = kNoPass; // where a whole pass decoded in this piece begins
    while (written < bytes) {
        const uint32_t space = bytes - written;
        const bool passStart = channel.remainingBytes == m_dataSize;
        if (passStart && wholePass != kNoPass && space >= m_dataSize) {
            std::memcpy(out + written, out + wholePass, m_dataSize);
            written += static_cast<uint32_t>(m_dataSize);
            continue; // the decoder stays at the pass's start
        }
        uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(space, channel.remainingBytes));
        bool atEnd = false;
        const uint32_t got = ReadPcm(out + written, want, atEnd);
        if (atEnd && got < want) {
            want = EndPassEarly(channel, got, want);
        }
        std::memset(out + written + got, silence, want - got);
        if (passStart && want == m_dataSize) {
            wholePass = written;
        }
        decoded += got;
        written += want;
        channel.remainingBytes -= want;
        if (channel.remainingBytes == 0) {
            if (!channel.Loops()) {
                std::memset(out + written, silence, bytes - written);
                channel.flags |= channel::kEndDelivered;
                break;
            }
            Rewind(channel);
            channel.remainingBytes = m_dataSize;
        }
    }
    return decoded;
}

size_t CStreamControl_Ogg::ReadSource(void* buffer, size_t size, size_t count, void* source) {
    auto* self = static_cast<CStreamControl_Ogg*>(source);
    if (size == 0 || self->m_sourcePos >= self->m_sourceSize) {
        return 0;
    }
    const size_t want =
        std::min({size * count, size_t(self->m_sourceSize - self->m_sourcePos), size_t(INT32_MAX)});
    const int32_t got = self->m_pReader->Read(buffer, static_cast<int32_t>(want));
    if (got <= 0) {
        return 0;
    }
    self->m_sourcePos += got;
    return size_t(got) / size;
}

// The end of the source is its size: an archive member's reader counts its end origin from
// the last byte, and the decoder would miss the final page.
int CStreamControl_Ogg::SeekSource(void* source, int64_t offset, int whence) {
    auto* self = static_cast<CStreamControl_Ogg*>(source);
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = self->m_sourcePos;
    } else if (whence == SEEK_END) {
        base = self->m_sourceSize;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    if (offset < -base || offset > self->m_sourceSize - base) {
        return -1;
    }
    const int64_t target = base + offset;
    // At the very end there is nothing to read, and an archive member cannot seek there.
    if (target < self->m_sourceSize &&
        self->m_pReader->Seek(static_cast<int32_t>(target), 0) != static_cast<int32_t>(target)) {
        return -1;
    }
    self->m_sourcePos = target;
    return 0;
}

int CStreamControl_Ogg::CloseSource(void*) {
    return 0; // the reader is closed with the control
}

long CStreamControl_Ogg::TellSource(void* source) {
    return static_cast<long>(static_cast<CStreamControl_Ogg*>(source)->m_sourcePos);
}

} // namespace velmor
