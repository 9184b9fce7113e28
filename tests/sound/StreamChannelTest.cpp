// The stream channels with Ogg Vorbis streams, on a device stepped by hand: each step mixes a
// stretch of output and then runs one update pass, so the channels see the play cursor move
// exactly as the steps say. The output is compared sample for sample with libvorbisfile's own
// decoding of the same stream (at full volume the mixer passes samples through unchanged).
#include "SoundFixtures.h"

#include "archive/IArchive.h"
#include "lib/Text.h"
#include "sound/Attenuation.h"
#include "sound/CStreamControl_Ogg.h"
#include "sound/CStreamMemoryReader.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace velmor::test {
namespace {

// Encoding takes a while; every test shares the fixtures.
const Bytes& Ogg(int rate, int channels, size_t frames) {
    static std::map<std::tuple<int, int, size_t>, Bytes> cache;
    Bytes& bytes = cache[{rate, channels, frames}];
    if (bytes.empty()) {
        bytes = MakeOgg(rate, channels, frames);
    }
    return bytes;
}

const Decoded& Reference(const Bytes& ogg) {
    static std::map<const Bytes*, Decoded> cache;
    auto it = cache.find(&ogg);
    if (it == cache.end()) {
        it = cache.emplace(&ogg, DecodeOgg(ogg)).first;
    }
    return it->second;
}

// The output's frame `i` against the reference's frame `j` (a mono stream plays on both sides).
::testing::AssertionResult SameFrame(const Samples& out, size_t i, const Decoded& ref, size_t j) {
    const int16_t left = ref.samples[j * ref.channels];
    const int16_t right = ref.channels == 2 ? ref.samples[j * 2 + 1] : left;
    if (out[2 * i] == left && out[2 * i + 1] == right) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "output frame " << i << " is (" << out[2 * i] << ", " << out[2 * i + 1]
           << "), the stream's frame " << j << " is (" << left << ", " << right << ")";
}

void Append(Samples& all, const Samples& more) {
    all.insert(all.end(), more.begin(), more.end());
}

struct SizeCase {
    int rate;
    int channels;
    int streamSize;
    uint32_t segment;
};

class SegmentSizes : public ::testing::TestWithParam<SizeCase> {};

// A segment is StreamSize eighths of a second at the stream's rate, rounded up to whole frames;
// the buffer holds eight; the stream's size is its sample count in 16-bit frames.
TEST_P(SegmentSizes, FollowTheStreamAndTheSetting) {
    const SizeCase c = GetParam();
    const Bytes& ogg = Ogg(c.rate, c.channels, size_t(c.rate) / 4);
    HandDevice device(c.streamSize);
    ASSERT_EQ(device.Play(ogg, 1, false), 0);
    std::lock_guard lock(device->ChannelLock());
    const StreamChannel& channel = device->Channel(1);
    EXPECT_EQ(channel.segmentSize, c.segment);
    EXPECT_EQ(channel.bufferSize, 8 * c.segment);
    EXPECT_EQ(channel.buffer->Size(), 8 * c.segment);
    EXPECT_EQ(channel.totalBytes, uint64_t(Reference(ogg).total) * c.channels * 2);
    EXPECT_EQ(Reference(ogg).total, c.rate / 4);
    EXPECT_EQ(channel.format.nSamplesPerSec, uint32_t(c.rate));
    EXPECT_EQ(channel.format.nBlockAlign, c.channels * 2);
}

INSTANTIATE_TEST_SUITE_P(Streams, SegmentSizes,
                         ::testing::Values(SizeCase{44100, 2, 4, 88200}, // half a second
                                           SizeCase{22050, 1, 4, 22050},
                                           SizeCase{11025, 2, 3, 16540},   // 16537.5 rounded up
                                           SizeCase{44100, 1, 1, 11026})); // 11025 rounded up

struct EndCase {
    int frequency;     // 1/4096
    size_t endFrame;   // output frames until the stream has played
    size_t sourceStep; // stream frames per output frame
};

class NonLoopingStream : public ::testing::TestWithParam<EndCase> {};

// A one-second stream plays its samples, then silence, and the channel closes once the play
// cursor has passed its last byte.
TEST_P(NonLoopingStream, ClosesWhenItsBytesArePlayed) {
    const EndCase c = GetParam();
    const Bytes& ogg = Ogg(44100, 2, 44100);
    const Decoded& ref = Reference(ogg);
    HandDevice device(4);
    const int32_t id = device.Play(ogg, 0, false, c.frequency);
    ASSERT_GE(id, 0);
    constexpr size_t kStep = 2205; // 50 ms
    Samples out;
    for (size_t mixed = kStep; mixed <= c.endFrame + 2 * kStep; mixed += kStep) {
        Append(out, device.Step(kStep));
        // The pass after a step sees the cursor at `mixed`.
        EXPECT_EQ(device->IsChannelPlaying(id), mixed < c.endFrame ? 1 : 0) << mixed;
    }
    EXPECT_EQ(device->GetChannelId(0), -1);
    EXPECT_EQ(device->GetChannelState(id), 0);
    for (size_t i = 0; i < out.size() / 2; ++i) {
        if (i < c.endFrame) {
            ASSERT_TRUE(SameFrame(out, i, ref, i * c.sourceStep));
        } else {
            ASSERT_EQ(out[2 * i], 0) << i;
            ASSERT_EQ(out[2 * i + 1], 0) << i;
        }
    }

    // The old id stops nothing that plays later on the same channel.
    const int32_t next = device.Play(ogg, 0, false);
    ASSERT_EQ(next, id + 1);
    device->StopChannel(id);
    EXPECT_EQ(device->IsChannelPlaying(next), 1);
}

INSTANTIATE_TEST_SUITE_P(Frequencies, NonLoopingStream,
                         ::testing::Values(EndCase{4096, 44100, 1}, EndCase{8192, 22050, 2}));

struct LoopCase {
    int channels;
    size_t frames; // the loop's length
    int streamSize;
    size_t step; // output frames per step
    size_t total;
};

class LoopingStream : public ::testing::TestWithParam<LoopCase> {};

// A loop runs on across its end with the stream's first samples: the output is the stream
// repeated without a gap, also where a loop shorter than half the buffer fills the prefill
// several times over, where one is longer than the whole buffer, and where a step mixes more
// than a segment at once.
TEST_P(LoopingStream, ContinuesAcrossItsEndWithoutAGap) {
    const LoopCase c = GetParam();
    const Bytes& ogg = Ogg(44100, c.channels, c.frames);
    const Decoded& ref = Reference(ogg);
    ASSERT_EQ(ref.Frames(), c.frames);
    HandDevice device(c.streamSize);
    const int32_t id = device.Play(ogg, 2, true);
    ASSERT_GE(id, 0);
    Samples out;
    for (size_t mixed = 0; mixed < c.total; mixed += c.step) {
        Append(out, device.Step(c.step));
    }
    EXPECT_EQ(device->IsChannelPlaying(id), 1);
    for (size_t i = 0; i < out.size() / 2; ++i) {
        ASSERT_TRUE(SameFrame(out, i, ref, i % c.frames));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loops, LoopingStream,
    ::testing::Values(LoopCase{2, 30870, 4, 2205, 5 * 44100},    // 0.7 s, tiled into the prefill
                      LoopCase{2, 57330, 4, 2205, 5 * 44100},    // 1.3 s
                      LoopCase{1, 101430, 1, 4410, 6 * 44100},   // 2.3 s against a 1 s buffer
                      LoopCase{2, 441, 4, 2205, 3 * 44100},      // 10 ms, many times a segment
                      LoopCase{2, 30870, 4, 30000, 6 * 44100})); // steps longer than a segment

TEST(StreamChannels, BusyChannelRefusesASecondStream) {
    const Bytes& ogg = Ogg(22050, 1, 22050);
    HandDevice device(2);
    const int32_t first = device.Play(ogg, 1, true);
    ASSERT_GE(first, 0);
    EXPECT_EQ(device.Play(ogg, 1, false), -1);
    EXPECT_EQ(device->GetChannelId(1), first);
    EXPECT_EQ(device->IsChannelPlaying(first), 1);

    // A control that could not start stays the caller's.
    ComPtr<IStreamControl> control = CreateOggStreamControl(CStreamMemoryReader::Create(ogg));
    ASSERT_TRUE(control->Open(u"memory"));
    EXPECT_EQ(device->StartChannel(1, control, 4096, 0, 0, false), -1);
    EXPECT_TRUE(control);

    // Channel -1 takes the first free channel, and none when all four are busy.
    EXPECT_EQ(device->StartChannel(-1, control, 4096, 0, 0, false), first + 1);
    EXPECT_FALSE(control);
    EXPECT_EQ(device->GetChannelId(0), first + 1);
    EXPECT_GE(device.Play(ogg, -1, false), 0);
    EXPECT_GE(device.Play(ogg, -1, false), 0);
    EXPECT_EQ(device->GetChannelId(3), first + 3);
    EXPECT_EQ(device.Play(ogg, -1, false), -1);
    device->StopChannelAt(2);
    EXPECT_EQ(device.Play(ogg, -1, false), first + 4);
    EXPECT_EQ(device->GetChannelId(2), first + 4);
}

// Each started stream takes the next id; a failed start takes none.
TEST(StreamChannels, PlayIdsIncreaseByOnePerStartedStream) {
    const Bytes& ogg = Ogg(22050, 1, 22050);
    HandDevice device(2);
    EXPECT_EQ(device.Play(ogg, 0, false), 0);
    EXPECT_EQ(device.Play(Bytes{1, 2, 3}, 1, false), -1);
    EXPECT_EQ(device.Play(ogg, 1, false), 1);
    EXPECT_EQ(device.Play(ogg, 1, false), -1);
    device->StopChannelAt(0);
    device->StopChannelAt(1);
    EXPECT_EQ(device.Play(ogg, 0, false), 2);
    EXPECT_EQ(device.Play(ogg, 1, true), 3);
}

// Whatever cannot be opened as Ogg Vorbis gives -1 and leaves the channel free for the next.
TEST(StreamChannels, UnplayableFileLeavesTheChannelFree) {
    const Bytes& ogg = Ogg(22050, 1, 22050);
    HandDevice device(2);
    const auto dir = ScratchFile("placeholder", {}).parent_path();
    ComPtr<IArchive> archive = CreateDirArchive(Utf8ToUtf16(dir.string()));
    ASSERT_TRUE(archive);
    const Bytes wave = MakeRiff({{"fmt ", FmtBody(1, 22050, 16)}, {"data", Bytes(400)}});
    const Bytes headersOnly(ogg.begin(), ogg.begin() + 200);
    const std::vector<std::pair<const char*, Bytes>> files{
        {"empty.ogg", {}},
        {"garbage.ogg", Bytes(5000, 0x5A)},
        {"wave.ogg", wave},
        {"cut.ogg", headersOnly},
    };
    for (const auto& [name, bytes] : files) {
        const auto path = ScratchFile(name, bytes);
        EXPECT_EQ(device->PlayStream(nullptr, Utf8ToUtf16(path.string()), 2, false, 4096, 0, 0), -1)
            << name;
        EXPECT_EQ(device->PlayStream(archive.Get(), Utf8ToUtf16(name), 2, true, 4096, 0, 0), -1)
            << name;
    }
    EXPECT_EQ(device->PlayStream(nullptr, u"/no/such/file.ogg", 2, false, 4096, 0, 0), -1);
    EXPECT_EQ(device->PlayStream(archive.Get(), u"bgm/none.ogg", 2, false, 4096, 0, 0), -1);
    {
        std::lock_guard lock(device->ChannelLock());
        EXPECT_EQ(device->Channel(2).playId, -1);
        EXPECT_FALSE(device->Channel(2).buffer);
        EXPECT_FALSE(device->Channel(2).control);
    }
    EXPECT_EQ(device.Play(ogg, 2, false), 0);
}

// An archive member's reader counts its end from the last byte; the stream still has all its
// samples, to the last one.
TEST(StreamChannels, ArchiveMemberPlaysToItsLastSample) {
    const Bytes& ogg = Ogg(44100, 2, 22050);
    const Decoded& ref = Reference(ogg);
    const auto path = ScratchFile("music.ogg", ogg);
    ComPtr<IArchive> archive = CreateDirArchive(Utf8ToUtf16(path.parent_path().string()));
    ASSERT_TRUE(archive);
    HandDevice device(4);
    const int32_t id = device->PlayStream(archive.Get(), u"MUSIC.ogg", 3, false, 4096, 0, 0);
    ASSERT_GE(id, 0);
    {
        std::lock_guard lock(device->ChannelLock());
        EXPECT_EQ(device->Channel(3).totalBytes, 22050u * 4);
    }
    const Samples out = device.Step(22050);
    for (size_t i = 0; i < 22050; ++i) {
        ASSERT_TRUE(SameFrame(out, i, ref, i));
    }
}

// Overwrites bytes [from, to) with noise.
Bytes Damaged(const Bytes& ogg, size_t from, size_t to) {
    Bytes out = ogg;
    uint32_t x = 12345;
    for (size_t i = from; i < to && i < out.size(); ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<uint8_t>(x >> 24);
    }
    return out;
}

// Where the pages of an Ogg stream begin.
std::vector<size_t> PageStarts(const Bytes& ogg) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + 4 <= ogg.size(); ++i) {
        if (ogg[i] == 'O' && ogg[i + 1] == 'g' && ogg[i + 2] == 'g' && ogg[i + 3] == 'S') {
            starts.push_back(i);
        }
    }
    return starts;
}

// Damaged pages are skipped and heard as silence; the channel keeps its byte count and closes
// on time, and a loop of nothing but damage goes on playing silence without hanging.
TEST(StreamChannels, CorruptDataIsSkippedAsSilence) {
    const Bytes& ogg = Ogg(44100, 2, 44100);
    const Decoded& ref = Reference(ogg);
    const std::vector<size_t> pages = PageStarts(ogg);
    ASSERT_GE(pages.size(), 6u);
    HandDevice device(4);

    const Bytes middle = Damaged(ogg, pages[pages.size() / 2] + 30, pages[pages.size() / 2 + 1]);
    const int32_t id = device.Play(middle, 0, false);
    ASSERT_GE(id, 0);
    Samples out;
    for (size_t mixed = 2205; mixed <= 44100; mixed += 2205) {
        EXPECT_EQ(device->IsChannelPlaying(id), 1);
        Append(out, device.Step(2205));
    }
    EXPECT_EQ(device->IsChannelPlaying(id), 0);
    for (size_t i = 0; i < 4410; ++i) {
        ASSERT_TRUE(SameFrame(out, i, ref, i));
    }

    // Everything between the header pages and the last page is noise.
    const Bytes ruined = Damaged(ogg, pages[3], pages.back());
    const int32_t loop = device.Play(ruined, 1, true);
    ASSERT_GE(loop, 0);
    for (int i = 0; i < 40; ++i) {
        device.Step(4410);
    }
    EXPECT_EQ(device->IsChannelPlaying(loop), 1);
}

// A stream whose last page claims a far greater length than its pages hold (a granule position
// damaged or edited by hand, here 2^40 frames, which libvorbisfile takes at its word) ends where
// the decoder finds the end of its data: a voice closes its channel once the play cursor has
// passed what the data hold, so a voice wait or auto mode goes on, and a loop starts over there
// without a gap.
TEST(StreamChannels, AClaimedLengthPastTheDataEndsWhereTheDataEnd) {
    const Bytes& ogg = Ogg(44100, 2, 22050);
    const Bytes damaged = WithLastGranule(ogg, int64_t(1) << 40);
    // With its true length gone, nothing cuts the last block's padding from the stream's end:
    // the data hold the stream and a few frames more.
    const Decoded ref = DecodeOgg(damaged);
    ASSERT_EQ(ref.total, int64_t(1) << 40);
    ASSERT_GE(ref.Frames(), 22050u);
    ASSERT_LT(ref.Frames(), 22050u + 4096);
    HandDevice device(1);
    constexpr size_t kSegment = 5513; // an eighth of a second, in whole frames
    constexpr size_t kStep = 2205;

    const int32_t id = device.Play(damaged, 0, false);
    ASSERT_GE(id, 0);
    Samples out;
    while (device->IsChannelPlaying(id) == 1 && out.size() < 2 * 10 * 44100) {
        Append(out, device.Step(kStep));
    }
    EXPECT_GE(out.size() / 2, ref.Frames());
    EXPECT_LE(out.size() / 2, ref.Frames() + kSegment + kStep);
    EXPECT_EQ(device->GetChannelId(0), -1);
    for (size_t i = 0; i < out.size() / 2; ++i) {
        if (i < ref.Frames()) {
            ASSERT_TRUE(SameFrame(out, i, ref, i));
        } else {
            ASSERT_EQ(out[2 * i], 0) << i;
            ASSERT_EQ(out[2 * i + 1], 0) << i;
        }
    }

    const int32_t loop = device.Play(damaged, 1, true);
    ASSERT_GE(loop, 0);
    out.clear();
    for (size_t mixed = 0; mixed < 3 * 44100; mixed += kStep) {
        Append(out, device.Step(kStep));
    }
    EXPECT_EQ(device->IsChannelPlaying(loop), 1);
    for (size_t i = 0; i < out.size() / 2; ++i) {
        ASSERT_TRUE(SameFrame(out, i, ref, i % ref.Frames()));
    }
}

TEST(StreamChannels, VolumeAndStopActAtOnce) {
    const Bytes& ogg = Ogg(44100, 2, 44100);
    HandDevice device(4);
    const int32_t id = device.Play(ogg, 0, true);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(device->SetChannelVolume(id, kVolumeSilent));
    EXPECT_FALSE(device->SetChannelVolume(id + 1, 0));
    for (int16_t s : device.Step(4410)) {
        ASSERT_EQ(s, 0);
    }
    EXPECT_TRUE(device->SetChannelVolume(id, 0));
    const Samples loud = device.Step(4410);
    EXPECT_NE(std::count(loud.begin(), loud.end(), 0), std::ptrdiff_t(loud.size()));

    device->StopChannel(-1);
    EXPECT_EQ(device->IsChannelPlaying(id), 1);
    device->StopChannelAt(0);
    EXPECT_EQ(device->IsChannelPlaying(id), 0);
    EXPECT_EQ(device->GetChannelId(0), -1);
    for (int16_t s : device.Step(4410)) {
        ASSERT_EQ(s, 0);
    }
}

} // namespace
} // namespace velmor::test
