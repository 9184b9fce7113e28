// The RIFF wave reader on hand-built files, and the static wave slots that keep them.
#include "SoundFixtures.h"

#include "sound/RiffWave.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velmor::test {
namespace {

// Fills n bytes with i * 7 + 1 cut to a byte, so neighbouring bytes differ and a shifted or
// truncated copy fails the memcmp; bytes 0, 1 and 2 are 1, 8 and 15, and byte 37 wraps from 260 to
// 4.
Bytes Ramp(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    return b;
}

// One expected parse; dataBytes and bits are checked only when ok is true, so failing cases leave
// them at zero.
struct RiffCase {
    const char* name;
    Bytes file;
    bool ok;
    uint32_t dataBytes = 0;
    uint16_t bits = 0;
};

std::vector<RiffCase> RiffCases() {
    const Bytes fmt = FmtBody(2, 22050, 16);
    const Bytes data = Ramp(64);
    // The form type sits at offset 8, after "RIFF" and the four-byte size, so overwriting it gives
    // an otherwise complete wave file that must still be refused.
    Bytes notWave = MakeRiff({{"fmt ", fmt}, {"data", data}});
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    // In the declared-size case, 4 + 8 + 16 covers the WAVE tag and the 16-byte format chunk with
    // its header, so the file's size ends just before the data chunk; a format chunk declaring 40
    // bytes runs over the data chunk's header.
    return {
        {"plain", MakeRiff({{"fmt ", fmt}, {"data", data}}), true, 64, 16},
        {"other chunks first, one of odd length",
         MakeRiff({{"LIST", Ramp(5)}, {"fact", Ramp(4)}, {"fmt ", fmt}, {"data", data}}), true, 64,
         16},
        {"14-byte format takes its sample size from the block alignment",
         MakeRiff({{"fmt ", FmtBody(1, 8000, 8, true)}, {"data", data}}), true, 64, 8},
        {"a short format chunk is passed over for the next",
         MakeRiff({{"fmt ", Ramp(12)}, {"fmt ", fmt}, {"data", data}}), true, 64, 16},
        {"data before the format", MakeRiff({{"data", data}, {"fmt ", fmt}}), true, 64, 16},
        {"data claiming more than the file holds",
         MakeRiff({{"fmt ", fmt}, {"data", data, 100000}}), true, 64, 16},
        {"no data chunk", MakeRiff({{"fmt ", fmt}}), false},
        {"no format chunk", MakeRiff({{"data", data}}), false},
        {"only a short format chunk", MakeRiff({{"fmt ", Ramp(13)}, {"data", data}}), false},
        {"data beyond the declared size", MakeRiff({{"fmt ", fmt}, {"data", data}}, 4 + 8 + 16),
         false},
        {"format chunk swallowing the data chunk", MakeRiff({{"fmt ", fmt, 40}, {"data", data}}),
         false},
        {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false},
        {"not WAVE", notWave, false},
        {"too short", Bytes{'R', 'I', 'F', 'F'}, false},
    };
}

// The samples are compared with a fresh Ramp of the expected length, so data must point at the
// start of the data chunk's body whatever the chunk order and however much the chunk claims.
TEST(RiffWave, FindsTheFormatAndTheSamples) {
    for (const RiffCase& c : RiffCases()) {
        RiffWave wave;
        ASSERT_EQ(RiffWave::Parse(c.file.data(), c.file.size(), wave), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(wave.dataBytes, c.dataBytes) << c.name;
            EXPECT_EQ(wave.format.wBitsPerSample, c.bits) << c.name;
            EXPECT_EQ(wave.format.wFormatTag, 1) << c.name;
            ASSERT_NE(wave.data, nullptr);
            EXPECT_EQ(std::memcmp(wave.data, Ramp(c.dataBytes).data(), c.dataBytes), 0) << c.name;
        }
    }
}

// A slot keeps its own copy; a file that cannot be read leaves the slot empty, also when it
// held a sound before.
TEST(StaticWaves, SlotsHoldTheirSamples) {
    HandDevice device;
    const Bytes wave = MakeRiff({{"fmt ", FmtBody(2, 22050, 16)}, {"data", Ramp(64)}});
    ASSERT_TRUE(device->LoadStaticWave(0, wave.data(), wave.size()));
    SecondaryBuffer* buffer = device->StaticWave(0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->Size(), 64u);
    EXPECT_EQ(buffer->Format().nSamplesPerSec, 22050u);
    void* piece = nullptr;
    uint32_t bytes = 0;
    // Locking from offset 0 with the whole-buffer flag must hand back the 64 data bytes in the
    // first piece, equal to what the file held.
    ASSERT_EQ(buffer->Lock(0, 0, &piece, &bytes, nullptr, nullptr, dsb::kLockEntireBuffer), kDsOk);
    EXPECT_EQ(std::memcmp(piece, Ramp(64).data(), 64), 0);
    buffer->Unlock(piece, bytes, nullptr, 0);

    // Without a data chunk the parse fails, and loading it into slot 0 must also drop the sound
    // that slot already held.
    const Bytes broken = MakeRiff({{"fmt ", FmtBody(2, 22050, 16)}});
    EXPECT_FALSE(device->LoadStaticWave(0, broken.data(), broken.size()));
    EXPECT_EQ(device->StaticWave(0), nullptr);
    // A format no buffer plays (24-bit) is refused the same way.
    const Bytes deep = MakeRiff({{"fmt ", FmtBody(2, 22050, 24)}, {"data", Ramp(60)}});
    EXPECT_FALSE(device->LoadStaticWave(1, deep.data(), deep.size()));
    // 128 and -1 are refused while 127 loads, which pins the accepted slots to 0 through 127.
    EXPECT_FALSE(device->LoadStaticWave(128, wave.data(), wave.size()));
    EXPECT_FALSE(device->LoadStaticWave(-1, wave.data(), wave.size()));
    EXPECT_TRUE(device->LoadStaticWave(127, wave.data(), wave.size()));
}

} // namespace
} // namespace velmor::test
