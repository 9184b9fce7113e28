/*
 * Turns a SoundBuffer into bytes, either as an Ogg Vorbis stream or as a 16-bit PCM RIFF wave.
 * EncodeOggVorbis checks the buffer and builds a VorbisSession. It then writes the three header
 * packets, submits the frames in 4096-frame chunks, submits one empty chunk to end the stream, and
 * takes the collected page bytes. EncodeWave writes its header with little-endian helpers and then
 * each sample.
 */
#include "SoundEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velmor::mksample {

namespace {

// Owns the libvorbis and libogg state of one encode, so every way out clears it.
class VorbisSession {
public:
    // When VBR setup fails only m_info has been initialised, so only it is cleared before
    // throwing; the destructor does not run for a constructor that throws.
    VorbisSession(const SoundBuffer& buffer, float quality, int serial) {
        vorbis_info_init(&m_info);
        if (vorbis_encode_init_vbr(&m_info, buffer.channels, buffer.rate, quality) != 0) {
            vorbis_info_clear(&m_info);
            throw std::runtime_error("the Vorbis encoder refused the sound's format");
        }
        vorbis_comment_init(&m_comment);
        vorbis_analysis_init(&m_dsp, &m_info);
        vorbis_block_init(&m_dsp, &m_block);
        ogg_stream_init(&m_stream, serial);
    }
    ~VorbisSession() {
        ogg_stream_clear(&m_stream);
        vorbis_block_clear(&m_block);
        vorbis_dsp_clear(&m_dsp);
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
    }
    VorbisSession(const VorbisSession&) = delete;
    VorbisSession& operator=(const VorbisSession&) = delete;

    void WriteHeaders() {
        ogg_packet id, comment, code;
        vorbis_analysis_headerout(&m_dsp, &m_comment, &id, &comment, &code);
        ogg_stream_packetin(&m_stream, &id);
        ogg_stream_packetin(&m_stream, &comment);
        ogg_stream_packetin(&m_stream, &code);
        // The headers end on a page of their own, as decoders expect audio to start on a
        // fresh page.
        ogg_page page;
        while (ogg_stream_flush(&m_stream, &page) != 0)
            Append(page);
    }

    // Hands `frames` frames starting at `first` to the encoder; 0 frames ends the stream.
    void Submit(const SoundBuffer& buffer, size_t first, size_t frames) {
        if (frames > 0) {
            // libvorbis hands back one float array per channel with room for `frames` samples, so
            // the interleaved buffer is split by channel here.
            float** planes = vorbis_analysis_buffer(&m_dsp, static_cast<int>(frames));
            for (size_t i = 0; i < frames; ++i)
                for (int c = 0; c < buffer.channels; ++c)
                    planes[c][i] = buffer.At(first + i, c);
        }
        // With 0 frames this marks the end of input, so libvorbis emits its final packets with the
        // end-of-stream flag.
        vorbis_analysis_wrote(&m_dsp, static_cast<int>(frames));
        Drain();
    }

    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    // Encodes every block the analysis has ready and queues its packets, writing only full pages;
    // after the end-of-stream packet, the flush below also writes the partly filled last page.
    void Drain() {
        while (vorbis_analysis_blockout(&m_dsp, &m_block) == 1) {
            vorbis_analysis(&m_block, nullptr);
            vorbis_bitrate_addblock(&m_block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&m_dsp, &packet) == 1) {
                ogg_stream_packetin(&m_stream, &packet);
                ogg_page page;
                while (ogg_stream_pageout(&m_stream, &page) != 0)
                    Append(page);
            }
        }
        ogg_page page;
        if (ogg_stream_eos(&m_stream))
            while (ogg_stream_flush(&m_stream, &page) != 0)
                Append(page);
    }

    void Append(const ogg_page& page) {
        m_bytes.insert(m_bytes.end(), page.header, page.header + page.header_len);
        m_bytes.insert(m_bytes.end(), page.body, page.body + page.body_len);
    }

    vorbis_info m_info{};
    vorbis_comment m_comment{};
    vorbis_dsp_state m_dsp{};
    vorbis_block m_block{};
    ogg_stream_state m_stream{};
    std::vector<uint8_t> m_bytes;
};

// Little-endian, as RIFF requires: 44100 (0x0000AC44) is written as 44 AC 00 00.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Writes the literal's four characters without its terminating NUL.
void PutTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(tag[i]));
}

} // namespace

std::vector<uint8_t> EncodeOggVorbis(const SoundBuffer& buffer, float quality, int serial) {
    if (buffer.channels < 1 || buffer.channels > 2 || buffer.Frames() == 0)
        throw std::runtime_error("a sound to encode needs one or two channels and some samples");
    VorbisSession session(buffer, quality, serial);
    session.WriteHeaders();
    constexpr size_t kChunk = 4096;
    // 10000 frames go in as 4096, 4096 and 1808, and the empty Submit after the loop ends the
    // stream.
    for (size_t first = 0; first < buffer.Frames(); first += kChunk)
        session.Submit(buffer, first, std::min(kChunk, buffer.Frames() - first));
    session.Submit(buffer, 0, 0);
    return session.Take();
}

std::vector<uint8_t> EncodeWave(const SoundBuffer& buffer) {
    const uint16_t channels = static_cast<uint16_t>(buffer.channels);
    const uint16_t blockAlign = channels * 2;
    const uint32_t dataBytes = static_cast<uint32_t>(buffer.samples.size() * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // Counts everything after this field: "WAVE" (4), the fmt chunk's header and body (8 + 16),
    // the data header (8) and the samples, plus a pad byte for odd data; 16-bit samples keep
    // dataBytes even, so that term is 0.
    PutU32(out, 4 + 8 + 16 + 8 + dataBytes + (dataBytes & 1));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, channels);
    PutU32(out, static_cast<uint32_t>(buffer.rate));
    // Bytes per second: 44100 Hz stereo gives 44100 × 4 = 176400.
    PutU32(out, static_cast<uint32_t>(buffer.rate) * blockAlign);
    PutU16(out, blockAlign);
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (float s : buffer.samples) {
        // Clamping before scaling stops overshoot from wrapping: 1.3 becomes 32767, and -0.5 gives
        // -16383.5, which lround rounds away from zero to -16384 (bits 0xC000).
        const long v = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
        PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    return out;
}

} // namespace velmor::mksample
