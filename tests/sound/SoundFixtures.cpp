/*
 * Builds the inputs of the sound tests and a device they step by hand. MakeOgg synthesises a tone
 * and encodes it, DecodeOgg reads it back through libvorbisfile with in-memory callbacks to give
 * reference samples, and WithLastGranule rewrites the final page's granule position and checksum.
 * MakeRiff and FmtBody assemble little-endian RIFF wave files, ScratchFile writes bytes under a
 * folder per test, and HandDevice's Play streams from such files.
 */
#include "SoundFixtures.h"

#include "SoundEncoder.h"
#include "SoundSynth.h"
#include "lib/Text.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace velmor::test {

namespace {

struct Source {
    const Bytes* bytes;
    size_t pos = 0;
};

// Copies at most size × count bytes from the position, clamped to the end so a read past it copies
// nothing, and returns whole elements; 4096 one-byte elements with 10 bytes left return 10.
size_t ReadSource(void* out, size_t size, size_t count, void* source) {
    auto* s = static_cast<Source*>(source);
    const size_t n = std::min(size * count, s->bytes->size() - std::min(s->pos, s->bytes->size()));
    std::memcpy(out, s->bytes->data() + s->pos, n);
    s->pos += n;
    return size ? n / size : 0;
}

// Positions from 0 to the end inclusive are accepted; any other returns -1 and leaves pos
// unchanged.
int SeekSource(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<Source*>(source);
    const ogg_int64_t size = static_cast<ogg_int64_t>(s->bytes->size());
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? ogg_int64_t(s->pos)
                                                  : size;
    if (base + offset < 0 || base + offset > size) {
        return -1;
    }
    s->pos = static_cast<size_t>(base + offset);
    return 0;
}

long TellSource(void* source) {
    return static_cast<long>(static_cast<Source*>(source)->pos);
}

// Least significant byte first, the byte order of RIFF fields.
void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

void PutU16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

} // namespace

Bytes MakeOgg(int rate, int channels, size_t frames, uint32_t seed) {
    mksample::SoundBuffer buffer(channels, frames, false);
    buffer.rate = rate;
    mksample::SoundRandom random(seed);
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        // The amplitude swings between 0.1 and 0.6 at 1.5 Hz, and channel c sounds at 440 + 110c
        // Hz with a little seeded noise, so channels differ and equal seeds give equal input.
        const double swell = 0.35 + 0.25 * std::sin(2 * mksample::kPi * 1.5 * t);
        for (int c = 0; c < channels; ++c) {
            const double tone = std::sin(2 * mksample::kPi * (440.0 + 110.0 * c) * t);
            buffer.At(i, c) = static_cast<float>(swell * tone + 0.05 * random.Signed());
        }
    }
    return mksample::EncodeOggVorbis(buffer, 0.2f, static_cast<int>(seed));
}

Decoded DecodeOgg(const Bytes& ogg) {
    Decoded out;
    Source source{&ogg};
    OggVorbis_File vf;
    const ov_callbacks callbacks{ReadSource, SeekSource, nullptr, TellSource};
    if (ov_open_callbacks(&source, &vf, nullptr, 0, callbacks) != 0) {
        ADD_FAILURE() << "the fixture does not decode";
        return out;
    }
    out.channels = ov_info(&vf, -1)->channels;
    out.rate = ov_info(&vf, -1)->rate;
    out.total = ov_pcm_total(&vf, -1);
    char block[4096];
    int link = 0;
    for (;;) {
        // Asks for little-endian (0), 16-bit (2), signed (1) samples, so each two bytes of block
        // are one interleaved sample.
        const long n = ov_read(&vf, block, sizeof block, 0, 2, 1, &link);
        if (n == 0) {
            break;
        }
        // A negative return is skipped and reading goes on until ov_read returns 0 at the end.
        if (n > 0) {
            const auto* s = reinterpret_cast<const int16_t*>(block);
            out.samples.insert(out.samples.end(), s, s + n / 2);
        }
    }
    ov_clear(&vf);
    return out;
}

Bytes WithLastGranule(const Bytes& ogg, int64_t granule) {
    Bytes out = ogg;
    // Page by page: a header of 27 bytes and its segment table, then the segments.
    size_t last = 0;
    size_t headerBytes = 0;
    size_t bodyBytes = 0;
    // Walks page by page so that last ends on the final page's start.
    for (size_t at = 0; at < out.size(); at += headerBytes + bodyBytes) {
        if (at + 27 > out.size() || std::memcmp(&out[at], "OggS", 4) != 0) {
            ADD_FAILURE() << "no Ogg page at " << at;
            return out;
        }
        last = at;
        // Byte 26 counts the segment-table entries; segments of 255, 255 and 10 give a 30-byte
        // header and a 520-byte body.
        headerBytes = 27 + size_t(out[at + 26]);
        bodyBytes = 0;
        for (size_t i = 27; i < headerBytes; ++i) {
            bodyBytes += out[at + i];
        }
    }
    // The granule position is the eight little-endian bytes at offset 6 of the page header.
    for (int i = 0; i < 8; ++i) {
        out[last + 6 + i] = static_cast<uint8_t>(uint64_t(granule) >> (8 * i));
    }
    // The page's CRC covers header and body, so it is recomputed after the edit.
    ogg_page page{&out[last], long(headerBytes), &out[last + headerBytes], long(bodyBytes)};
    ogg_page_checksum_set(&page);
    return out;
}

Bytes MakeRiff(const std::vector<Chunk>& chunks, uint32_t declaredSize) {
    Bytes body;
    for (const Chunk& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        // UINT32_MAX means the real body length; any other value is written as given, letting
        // cases misstate a chunk's size over the same bytes.
        PutU32(body, c.declaredSize == UINT32_MAX ? uint32_t(c.body.size()) : c.declaredSize);
        body.insert(body.end(), c.body.begin(), c.body.end());
        // An odd body gets one pad byte its size does not count, so a 5-byte body takes 14 bytes
        // in all.
        if (c.body.size() & 1) {
            body.push_back(0);
        }
    }
    Bytes out{'R', 'I', 'F', 'F'};
    // By default the size counts the WAVE tag and every chunk: a 16-byte format chunk and 64 data
    // bytes give 4 + 24 + 72 = 100.
    PutU32(out, declaredSize == UINT32_MAX ? uint32_t(4 + body.size()) : declaredSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes FmtBody(uint16_t channels, uint32_t rate, uint16_t bits, bool shortForm) {
    Bytes b;
    // Bytes per frame: 2 channels of 16 bits give 4, and the byte rate written next is rate × 4.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    PutU16(b, 1);
    PutU16(b, channels);
    PutU32(b, rate);
    PutU32(b, rate * align);
    PutU16(b, align);
    // The short form stops after the alignment, 14 bytes instead of 16.
    if (!shortForm) {
        PutU16(b, bits);
    }
    return b;
}

std::filesystem::path ScratchFile(const std::string& name, const Bytes& bytes) {
    // Each test writes under its own suite.test subfolder, so equal names in different tests do
    // not collide, while a repeated name within one test overwrites the file.
    static const ScratchFolder folder("velmor_sound"); // removed as the test program ends
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir =
        folder / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// The device must be available with no streaming thread, so mixing happens only when the test
// calls Step.
HandDevice::HandDevice(int streamSize, uint32_t rate) {
    SoundParameters p;
    p.sampleRate = rate;
    p.streamSize = streamSize;
    EXPECT_EQ(m_device.Init(p, &m_output), 0);
    EXPECT_TRUE(m_device.IsAvailable());
    EXPECT_FALSE(m_device.HasStreamingThread());
}

Samples HandDevice::Step(size_t frames) {
    Samples out(frames * 2);
    m_device.Step(out.data(), frames);
    return out;
}

// Each call writes a new numbered file, so streams still playing keep theirs.
int32_t HandDevice::Play(const Bytes& ogg, int channel, bool loop, int frequency, int volume,
                         int pan) {
    const auto path = ScratchFile("stream" + std::to_string(m_files++) + ".ogg", ogg);
    return m_device.PlayStream(nullptr, Utf8ToUtf16(path.string()), channel, loop, frequency,
                               volume, pan);
}

} // namespace velmor::test
