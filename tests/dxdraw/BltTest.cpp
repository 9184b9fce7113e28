// Blt against the plainly written formulas: every operation, variant and sub-mode, with
// single arithmetic (pair arithmetic off) and with each vector engine the processor has.
#include "BlendReference.h"

#include "dxdraw/BlendRoutines.h"
#include "dxdraw/DxSurface32.h"
#include "lib/ComPtr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace velmor::DxDraw {
namespace {

using testing::RefBlend;
using testing::RefPixel;
using testing::RefSetup;
using Surface = ComPtr<DxSurface32>;

// A 32-bit surface whose creation is expected to succeed.
Surface MakeSurface(int32_t w, int32_t h) {
    Surface s = CreateSurface(32);
    EXPECT_TRUE(s->Create(w, h));
    return s;
}

uint8_t* Px(const Surface& s, int32_t x, int32_t y) {
    return s->GetPixelAddress(x, y);
}

// Random pixels whose T is often 0 or 255, so that the vector shortcuts are crossed too.
void FillRandom(const Surface& s, std::mt19937& rng) {
    for (int32_t y = 0; y < s->GetHeight(); ++y) {
        for (int32_t x = 0; x < s->GetWidth(); ++x) {
            uint32_t v = rng();
            std::memcpy(Px(s, x, y), &v, 4);
            uint32_t pick = rng() % 4;
            // About half the pixels get T 0 or 255, the rest a random T.
            Px(s, x, y)[3] = pick == 0 ? 0 : pick == 1 ? 255 : uint8_t(rng());
        }
    }
}

// Rows are read through their own addresses and joined, so the copy has no padding and is indexed
// y * width + x whatever the surface's row order.
std::vector<uint8_t> Snapshot(const Surface& s) {
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < s->GetHeight(); ++y) {
        out.insert(out.end(), Px(s, 0, y), Px(s, 0, y) + 4 * s->GetWidth());
    }
    return out;
}

// What Blt should do with these parameters, as the reference sees it.
RefSetup SetupFor(const BlendParams& p) {
    RefSetup k;
    // The low byte of the flags is the index: operation plus T variant.
    k.index = p.flags & 0xFF;
    k.sourceAlpha = (p.flags & blend::kSourceAlpha) != 0;
    // The colour sets the mask's three colour bytes; the top byte is set, but RefBlend never
    // applies it to T.
    k.mask = (p.flags & blend::kColourMask) ? (p.colour | 0xFF000000u) : 0xFFFFFFFFu;
    // Operations 1 and 5 take levels 0..512 and the others 0..256; anything outside is held at the
    // ends, as Blt does.
    int top = ((k.index & 15) == 1 || (k.index & 15) == 5) ? 512 : 256;
    k.level = std::clamp<int>(p.level, 0, top);
    // Only an index of exactly 2 (no T variant) at full level becomes a plain copy, unless the
    // no-shortcut bit is set.
    if (k.index == 2 && !(p.flags & blend::kNoShortcut) && k.level == 256) {
        k.index = 0;
    }
    return k;
}

// The caller picks from, dx and dy so that nothing is clipped; CheckBlt does not model clipping.
struct Placement {
    RECT from;      // source rectangle, inside the source
    int32_t dx = 0; // destination corner, so that the whole rectangle lands inside
    int32_t dy = 0;
};

// Blits and compares every destination pixel with the reference; returns the number of
// pixels that differ (the first few are reported).
int CheckBlt(const Surface& dst, const Surface& src, const Surface& rule, const BlendParams& p,
             const Placement& at, bool pairOn, const std::string& label) {
    std::vector<uint8_t> before = Snapshot(dst);
    RefSetup k = SetupFor(p);
    int rc = dst->Blt(at.dx, at.dy, src.Get(), &at.from, nullptr, &p);
    // Blt reports 1 exactly when the index has a routine.
    EXPECT_EQ(rc, testing::RefHasRoutine(p.flags & 0xFF) ? 1 : 0) << label;
    // Index 2 at level 0 without the no-shortcut bit returns 1 yet leaves the destination as it
    // was.
    bool draws =
        rc == 1 && !((p.flags & 0xFF) == 2 && !(p.flags & blend::kNoShortcut) && k.level == 0);
    // Pair arithmetic covers the columns below even; for width 5 that is columns 0..3, and column
    // 4 is done singly.
    int32_t w = at.from.Width(), h = at.from.Height(), even = w & ~1;
    int bad = 0;
    for (int32_t y = 0; y < dst->GetHeight(); ++y) {
        for (int32_t x = 0; x < dst->GetWidth(); ++x) {
            const uint8_t* old = &before[size_t(y * dst->GetWidth() + x) * 4];
            // Pixels outside the rectangle, or every pixel when nothing is drawn, must keep their
            // old value.
            RefPixel want{{old[0], old[1], old[2], old[3]}};
            int32_t u = x - at.dx, v = y - at.dy;
            if (draws && u >= 0 && u < w && v >= 0 && v < h) {
                int32_t sx = at.from.left + u, sy = at.from.top + v;
                // The rule pixel is read at the source coordinates, since the rule image is
                // aligned with the source.
                want = RefBlend(k, pairOn && u < even, Px(src, sx, sy), old, Px(rule, sx, sy));
            }
            // Every mismatch is counted, but only the first three are reported.
            if (std::memcmp(want.c, Px(dst, x, y), 4) != 0 && ++bad <= 3) {
                const uint8_t* got = Px(dst, x, y);
                ADD_FAILURE() << label << " at (" << x << "," << y << "): want " << int(want.c[0])
                              << "," << int(want.c[1]) << "," << int(want.c[2]) << ","
                              << int(want.c[3]) << " got " << int(got[0]) << "," << int(got[1])
                              << "," << int(got[2]) << "," << int(got[3]);
            }
        }
    }
    return bad;
}

std::string EngineName(PairEngine e) {
    return e == PairEngine::None ? "Single" : e == PairEngine::Sse2 ? "Sse2" : "Avx2";
}

// The operations with a routine, matching RefHasRoutine.
const uint32_t kOps[] = {0, 1, 2, 3, 4, 5, 10, 11};

class BltArithmetic : public ::testing::TestWithParam<PairEngine> {
protected:
    // SetPairEngine fails for an engine this processor cannot run, and the test is then skipped.
    void SetUp() override {
        if (!SetPairEngine(GetParam())) {
            GTEST_SKIP() << "this processor lacks " << EngineName(GetParam());
        }
    }
    // Restores the detected engine so that later tests do not inherit this one.
    void TearDown() override { SetPairEngine(DetectPairEngine()); }
    bool PairOn() const { return GetParam() != PairEngine::None; }

    // The ends of each range and the values beside them; 257 is the first level of the brightening
    // branch.
    std::vector<int> LevelsFor(uint32_t op) const {
        if (op == 1 || op == 5) {
            return {0, 1, 255, 256, 257, 384, 511, 512};
        }
        return {0, 1, 127, 128, 255, 256};
    }
    // A fixed seed, so that a failure repeats.
    std::mt19937 rng{12345};
};

// Every pair of source and destination channel values, for each operation and level.
TEST_P(BltArithmetic, AllChannelPairsAgreeWithFormulas) {
    // 256 by 256 so that the coordinates run each colour channel through every byte value; T is
    // random.
    Surface src = MakeSurface(256, 256), dst = MakeSurface(256, 256), rule = MakeSurface(256, 256);
    FillRandom(rule, rng);
    for (uint32_t op : kOps) {
        for (uint32_t sub : {0u, blend::kSourceAlpha}) {
            for (int level : LevelsFor(op)) {
                for (int32_t y = 0; y < 256; ++y) {
                    for (int32_t x = 0; x < 256; ++x) {
                        uint8_t* s = Px(src, x, y);
                        uint8_t* d = Px(dst, x, y);
                        s[0] = uint8_t(x), s[1] = uint8_t(y), s[2] = uint8_t(255 - x),
                        s[3] = uint8_t(rng());
                        d[0] = uint8_t(y), d[1] = uint8_t(x), d[2] = uint8_t(x ^ y),
                        d[3] = uint8_t(rng());
                    }
                }
                BlendParams p;
                p.flags = op | sub;
                p.level = int16_t(level);
                p.rule = rule.Get();
                std::string label = "op " + std::to_string(op) + " sub " + std::to_string(sub) +
                                    " level " + std::to_string(level);
                // ASSERT stops at the first failing combination, keeping the report short.
                ASSERT_EQ(CheckBlt(dst, src, rule, p, {{0, 0, 256, 256}}, PairOn(), label), 0);
            }
        }
    }
}

// Every source T against every destination T and source channel, for each variant.
TEST_P(BltArithmetic, AllTransparenciesAgreeWithFormulas) {
    Surface src = MakeSurface(256, 256), dst = MakeSurface(256, 256), rule = MakeSurface(256, 256);
    FillRandom(rule, rng);
    for (uint32_t op : kOps) {
        for (uint32_t variant : {0x00u, 0x10u, 0x20u, 0x30u}) {
            for (uint32_t sub : {0u, blend::kSourceAlpha}) {
                for (int32_t y = 0; y < 256; ++y) {
                    for (int32_t x = 0; x < 256; ++x) {
                        uint8_t* s = Px(src, x, y);
                        uint8_t* d = Px(dst, x, y);
                        // Source T follows y and destination T follows x, so every pair of
                        // transparencies meets.
                        s[0] = uint8_t(x), s[1] = uint8_t(255 - x), s[2] = uint8_t(x * 3),
                        s[3] = uint8_t(y);
                        d[0] = uint8_t(x + y), d[1] = uint8_t(y), d[2] = uint8_t(255 - y),
                        d[3] = uint8_t(x);
                    }
                }
                BlendParams p;
                p.flags = op | variant | sub;
                // A level inside the range of each operation.
                p.level = int16_t(op == 1 || op == 5 ? 300 : 200);
                p.rule = rule.Get();
                std::string label =
                    "index " + std::to_string(op | variant) + " sub " + std::to_string(sub);
                ASSERT_EQ(CheckBlt(dst, src, rule, p, {{0, 0, 256, 256}}, PairOn(), label), 0);
            }
        }
    }
}

// Random pixels through every index (with and without a routine), every sub-mode, odd
// and even widths around the vector step sizes, and rectangles away from the corners.
TEST_P(BltArithmetic, RandomPixelsEveryIndexAndSubMode) {
    const int32_t widths[] = {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 34};
    // The destination is one pixel wider and taller than the source, so placements can vary.
    Surface src = MakeSurface(40, 9), dst = MakeSurface(41, 10), rule = MakeSurface(40, 9);
    // All 64 indices, including those without a routine, which CheckBlt expects to return 0.
    for (uint32_t index = 0; index < 64; ++index) {
        // Two sub-mode bits, each alone and both together.
        for (uint32_t sub : {0u, 0x10000u, 0x40000u, 0x50000u}) {
            for (int32_t w : widths) {
                FillRandom(src, rng), FillRandom(dst, rng), FillRandom(rule, rng);
                BlendParams p;
                p.flags = index | sub;
                int top = ((index & 15) == 1 || (index & 15) == 5) ? 512 : 256;
                // Any level from 0 to the operation's top, inclusive.
                p.level = int16_t(rng() % (top + 1));
                p.colour = rng();
                p.rule = rule.Get();
                // sx and dx are chosen so that a rectangle of width w fits the source's 40 and the
                // destination's 41 columns; rows 2..7 with dy up to 4 fit the destination's 10
                // rows.
                int32_t sx = int32_t(rng() % (40 - w + 1)), dx = int32_t(rng() % (41 - w + 1));
                Placement at{{sx, 2, sx + w, 7}, dx, int32_t(rng() % 5)};
                std::string label = "index " + std::to_string(index) + " sub " +
                                    std::to_string(sub) + " width " + std::to_string(w) +
                                    " level " + std::to_string(p.level);
                ASSERT_EQ(CheckBlt(dst, src, rule, p, at, PairOn(), label), 0);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, BltArithmetic,
                         ::testing::Values(PairEngine::None, PairEngine::Sse2, PairEngine::Avx2),
                         [](const auto& info) { return EngineName(info.param); });

} // namespace
} // namespace velmor::DxDraw
