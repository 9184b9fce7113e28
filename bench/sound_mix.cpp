// The sound device's cost over decoding: four looping channels (music, two effects, a voice)
// decoded and mixed into ten seconds of 44.1 kHz output, against libvorbisfile decoding the same
// PCM of the same four streams alone, in the same order. Both run in each iteration, in
// alternating order, timed on the thread's clock; the counter "mix_over_decode" is the median
// ratio of the two times (the goal: at most 1.10). BM_MixFourBuffers times the mixer alone.
#include "SoundEncoder.h"
#include "SoundSynth.h"
#include "ThreadClock.h"
#include "sound/CStreamControl_Ogg.h"
#include "sound/CStreamMemoryReader.h"
#include "sound/NullSoundOutput.h"
#include "sound/SoundDevice.h"
#include "sound/SoundMixer.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace velmor;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kOutputRate = 44100;
constexpr size_t kOutputFrames = 10 * kOutputRate;
constexpr size_t kPullFrames = 441; // 10 ms, the streaming thread's pace

struct Stream {
    const char* name;
    int rate;
    int channels;
    double seconds;
    int volume; // hundredths of a decibel
    int pan;
};

constexpr std::array<Stream, 4> kStreams{{
    {"music", 44100, 2, 10.0, -600, 0},
    {"effect 1", 44100, 2, 2.5, -1000, -2000},
    {"effect 2", 22050, 1, 1.7, -1000, 2500},
    {"voice", 22050, 1, 7.0, 0, 0},
}};

// Chords with a slow swell and some noise, so the encoder has real work to describe.
Bytes Encode(const Stream& s, int serial) {
    const size_t frames = static_cast<size_t>(s.seconds * s.rate);
    mksample::SoundBuffer buffer(s.channels, frames, true);
    buffer.rate = s.rate;
    mksample::SoundRandom random(static_cast<uint32_t>(serial));
    for (size_t i = 0; i < frames; ++i) {
        const double t = double(i) / s.rate;
        const double swell = 0.25 + 0.1 * std::sin(2 * mksample::kPi * 0.7 * t);
        for (int c = 0; c < s.channels; ++c) {
            double v = 0;
            for (double f : {220.0, 277.2, 329.6, 440.0 + 3 * c}) {
                v += std::sin(2 * mksample::kPi * f * t * (1 + 0.01 * serial));
            }
            buffer.At(i, c) = static_cast<float>(swell * v / 4 + 0.03 * random.Signed());
        }
    }
    return mksample::EncodeOggVorbis(buffer, 0.4f, serial);
}

const std::array<Bytes, 4>& Files() {
    static const std::array<Bytes, 4> files = [] {
        std::array<Bytes, 4> out;
        for (size_t i = 0; i < kStreams.size(); ++i) {
            out[i] = Encode(kStreams[i], int(i) + 1);
        }
        return out;
    }();
    return files;
}

// What each channel decoded: its segment size, and the prefilled half buffer and one segment
// per notification.
struct Decoding {
    std::array<uint64_t, 4> bytes{};
    std::array<uint64_t, 4> segment{};
};

// The device's run: the four streams started from memory, then pulls of 10 ms, each followed
// by an update pass.
Decoding RunDevice(std::vector<int16_t>& out) {
    NullSoundOutput output;
    SoundDevice device;
    SoundParameters p;
    p.sampleRate = kOutputRate;
    device.Init(p, &output);
    for (size_t i = 0; i < kStreams.size(); ++i) {
        ComPtr<IStreamControl> control =
            CreateOggStreamControl(CStreamMemoryReader::Create(Files()[i]));
        if (!control->Open(u"stream.ogg") ||
            device.StartChannel(int(i), control, 4096, kStreams[i].volume, kStreams[i].pan, true) <
                0) {
            std::fprintf(stderr, "the %s stream does not start\n", kStreams[i].name);
            std::abort();
        }
    }
    for (size_t done = 0; done < kOutputFrames; done += kPullFrames) {
        device.Step(out.data() + 2 * done, kPullFrames);
    }
    Decoding decoded;
    std::lock_guard lock(device.ChannelLock());
    for (int i = 0; i < 4; ++i) {
        const StreamChannel& c = device.Channel(i);
        decoded.segment[i] = c.segmentSize;
        decoded.bytes[i] = 4 * uint64_t(c.segmentSize) + c.bytesPlayed;
    }
    return decoded;
}

struct Source {
    const Bytes* bytes;
    size_t pos = 0;
};

size_t ReadSource(void* out, size_t size, size_t count, void* source) {
    auto* s = static_cast<Source*>(source);
    const size_t n = std::min(size * count, s->bytes->size() - s->pos);
    std::memcpy(out, s->bytes->data() + s->pos, n);
    s->pos += n;
    return n / size;
}

int SeekSource(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<Source*>(source);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? ogg_int64_t(s->pos)
                                                  : ogg_int64_t(s->bytes->size());
    s->pos = static_cast<size_t>(std::clamp<ogg_int64_t>(base + offset, 0, s->bytes->size()));
    return 0;
}

long TellSource(void* source) {
    return static_cast<long>(static_cast<Source*>(source)->pos);
}

// Decodes `bytes` of a stream into the scratch buffer, starting over at its end.
void DecodePiece(OggVorbis_File& vf, uint64_t bytes, std::vector<char>& scratch) {
    int link = 0;
    while (bytes > 0) {
        const long n =
            ov_read(&vf, scratch.data(),
                    static_cast<int>(std::min<uint64_t>(bytes, scratch.size())), 0, 2, 1, &link);
        if (n > 0) {
            bytes -= static_cast<uint64_t>(n);
        } else {
            ov_pcm_seek(&vf, 0);
        }
    }
    benchmark::DoNotOptimize(scratch.data());
}

// The reference: libvorbisfile alone decodes the same bytes of the four streams in the same
// order, four segments of each and then a segment of each in turn. (Decoding one whole stream
// after another would be a few percent cheaper again, as one decoder's tables stay in the
// cache, but that is not how four streams that sound together are decoded.)
void DecodeAlone(const Decoding& decoded, std::vector<char>& scratch) {
    std::array<Source, 4> sources;
    std::array<OggVorbis_File, 4> files;
    std::array<uint64_t, 4> left = decoded.bytes;
    for (size_t i = 0; i < kStreams.size(); ++i) {
        sources[i] = Source{&Files()[i]};
        ov_open_callbacks(&sources[i], &files[i], nullptr, 0,
                          {ReadSource, SeekSource, nullptr, TellSource});
    }
    for (uint64_t segments = 4; left != std::array<uint64_t, 4>{}; segments = 1) {
        for (size_t i = 0; i < kStreams.size(); ++i) {
            const uint64_t piece = std::min(left[i], segments * decoded.segment[i]);
            DecodePiece(files[i], piece, scratch);
            left[i] -= piece;
        }
    }
    for (OggVorbis_File& vf : files) {
        ov_clear(&vf);
    }
}

void BM_MixFourChannelsOverDecoding(benchmark::State& state) {
    Files();
    std::vector<int16_t> out(2 * (kOutputFrames + kPullFrames));
    std::vector<char> scratch(88200);
    Decoding decoded = RunDevice(out); // also warms the caches
    std::vector<double> ratios;
    double device = 0;
    double alone = 0;
    bool deviceFirst = true;
    for (auto _ : state) {
        double tDevice = 0;
        double tAlone = 0;
        for (int half = 0; half < 2; ++half) {
            const double t0 = bench::ThreadSeconds();
            if ((half == 0) == deviceFirst) {
                decoded = RunDevice(out);
                benchmark::DoNotOptimize(out.data());
                tDevice = bench::ThreadSeconds() - t0;
            } else {
                DecodeAlone(decoded, scratch);
                tAlone = bench::ThreadSeconds() - t0;
            }
        }
        deviceFirst = !deviceFirst;
        device += tDevice;
        alone += tAlone;
        ratios.push_back(tDevice / tAlone);
    }
    std::sort(ratios.begin(), ratios.end());
    const double n = double(state.iterations());
    state.counters["device_ms"] = 1000 * device / n;
    state.counters["decode_ms"] = 1000 * alone / n;
    state.counters["mix_over_decode"] = ratios[ratios.size() / 2];
}
BENCHMARK(BM_MixFourChannelsOverDecoding)->Unit(benchmark::kMillisecond)->Iterations(15);

// The mixer alone: the same four buffers, already filled, mixed into ten seconds of output.
void BM_MixFourBuffers(benchmark::State& state) {
    auto mixer = SoundMixer::Create(kOutputRate);
    std::vector<ComPtr<SecondaryBuffer>> buffers;
    for (const Stream& s : kStreams) {
        WAVEFORMATEX f;
        f.wFormatTag = 1;
        f.nChannels = static_cast<uint16_t>(s.channels);
        f.nSamplesPerSec = static_cast<uint32_t>(s.rate);
        f.wBitsPerSample = 16;
        f.nBlockAlign = static_cast<uint16_t>(2 * s.channels);
        f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
        ComPtr<SecondaryBuffer> b = mixer->CreateBuffer(f, 4 * f.nAvgBytesPerSec);
        void* piece = nullptr;
        uint32_t bytes = 0;
        b->Lock(0, 0, &piece, &bytes, nullptr, nullptr, dsb::kLockEntireBuffer);
        for (uint32_t i = 0; i < bytes / 2; ++i) {
            static_cast<int16_t*>(piece)[i] = static_cast<int16_t>(i * 2654435761u >> 20);
        }
        b->Unlock(piece, bytes, nullptr, 0);
        b->SetVolume(s.volume);
        b->SetPan(s.pan);
        b->Play(dsb::kPlayLooping);
        buffers.push_back(std::move(b));
    }
    std::vector<int16_t> out(2 * kPullFrames);
    for (auto _ : state) {
        for (size_t done = 0; done < kOutputFrames; done += kPullFrames) {
            mixer->Mix(out.data(), kPullFrames);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kOutputFrames));
}
BENCHMARK(BM_MixFourBuffers)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
