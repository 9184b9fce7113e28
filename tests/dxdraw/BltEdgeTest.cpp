// The cases of Blt that callers and players notice: level shortcuts, fully transparent
// and opaque sources, the one-off difference between the arithmetics, saturation, the
// rule wipe's ends, and clipping of rectangles that lie partly or wholly outside.
#include "dxdraw/BlendRoutines.h"
#include "dxdraw/DxSurface32.h"
#include "lib/ComPtr.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace velmor::DxDraw {
namespace {

using Surface = ComPtr<DxSurface32>;
using Bytes = std::array<uint8_t, 4>;

Surface Solid(int32_t w, int32_t h, Bytes px) {
    Surface s = CreateSurface(32);
    EXPECT_TRUE(s->Create(w, h));
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            std::memcpy(s->GetPixelAddress(x, y), px.data(), 4);
        }
    }
    return s;
}

Bytes At(const Surface& s, int32_t x, int32_t y) {
    Bytes b;
    std::memcpy(b.data(), s->GetPixelAddress(x, y), 4);
    return b;
}

BlendParams Params(uint32_t flags, int level = 0) {
    BlendParams p;
    p.flags = flags;
    p.level = int16_t(level);
    return p;
}

// Runs each test once with pair arithmetic on (the best engine) and once off.
class BltEdge : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { SetPairEngine(GetParam() ? DetectPairEngine() : PairEngine::None); }
    void TearDown() override { SetPairEngine(DetectPairEngine()); }
};

TEST_P(BltEdge, OpacityLevelZeroDrawsNothingAndLevel256Copies) {
    Surface src = Solid(5, 2, {10, 20, 30, 40}), dst = Solid(5, 2, {1, 2, 3, 4});
    BlendParams zero = Params(0x00002, 0);
    EXPECT_EQ(dst->Blt(0, 0, src.Get(), nullptr, nullptr, &zero), 1);
    EXPECT_EQ(At(dst, 4, 1), (Bytes{1, 2, 3, 4}));
    EXPECT_TRUE(dst->GetDirtyRect().IsEmpty());

    for (uint32_t sub : {0u, 0x10000u}) {
        Surface a = Solid(5, 2, {200, 100, 50, 0}), b = Solid(5, 2, {200, 100, 50, 0});
        Surface s2 = Solid(5, 2, {10, 20, 30, 77});
        BlendParams full = Params(0x00002 | sub, 256), copy = Params(sub);
        a->Blt(0, 0, s2.Get(), nullptr, nullptr, &full);
        b->Blt(0, 0, s2.Get(), nullptr, nullptr, &copy);
        for (int32_t x = 0; x < 5; ++x) {
            EXPECT_EQ(At(a, x, 0), At(b, x, 0)) << "sub " << sub << " x " << x;
        }
    }
    // With bit 28 the level-0 blit runs: colours stay, T follows the source.
    BlendParams noShortcut = Params(0x10000002, 0);
    EXPECT_EQ(dst->Blt(0, 0, src.Get(), nullptr, nullptr, &noShortcut), 1);
    EXPECT_EQ(At(dst, 0, 0), (Bytes{1, 2, 3, 40}));
    EXPECT_EQ(dst->GetDirtyRect(), (RECT{0, 0, 5, 2}));
}

TEST_P(BltEdge, SourceAlphaExtremes) {
    Surface clear = Solid(3, 1, {9, 8, 7, 255}), opaque = Solid(3, 1, {9, 8, 7, 0});
    Surface dst = Solid(3, 1, {50, 60, 70, 0});
    BlendParams p = Params(0x10000);
    dst->Blt(0, 0, clear.Get(), nullptr, nullptr, &p);
    EXPECT_EQ(At(dst, 0, 0), (Bytes{50, 60, 70, 255}));
    EXPECT_EQ(At(dst, 2, 0), (Bytes{50, 60, 70, 255}));
    dst->Blt(0, 0, opaque.Get(), nullptr, nullptr, &p);
    EXPECT_EQ(At(dst, 0, 0), (Bytes{9, 8, 7, 0}));
    EXPECT_EQ(At(dst, 2, 0), (Bytes{9, 8, 7, 0}));
}

// sT 128, channel 255 onto 0: 127 in single arithmetic, 126 in pair arithmetic; in a row
// of odd width the last column is done singly.
TEST_P(BltEdge, ArithmeticsDifferByOneAndOddColumnIsSingle) {
    Surface src = Solid(3, 1, {255, 255, 255, 128}), dst = Solid(3, 1, {0, 0, 0, 0});
    BlendParams p = Params(0x10000);
    dst->Blt(0, 0, src.Get(), nullptr, nullptr, &p);
    uint8_t pairValue = GetParam() ? 126 : 127;
    EXPECT_EQ(At(dst, 0, 0)[0], pairValue);
    EXPECT_EQ(At(dst, 1, 0)[2], pairValue);
    EXPECT_EQ(At(dst, 2, 0)[0], 127);
}

TEST_P(BltEdge, AddAndSubtractSaturatePerPixel) {
    Surface white = Solid(4, 1, {255, 255, 255, 0});
    Surface dst = Solid(4, 1, {0, 0, 0, 0});
    std::memcpy(dst->GetPixelAddress(1, 0), Bytes{10, 200, 255, 0}.data(), 4);
    BlendParams add = Params(0x33, 256), sub = Params(0x34, 256);
    dst->Blt(0, 0, white.Get(), nullptr, nullptr, &add);
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(At(dst, x, 0), (Bytes{255, 255, 255, 0}));
    }
    Surface dark = Solid(4, 1, {0, 0, 0, 0});
    std::memcpy(dark->GetPixelAddress(1, 0), Bytes{10, 200, 255, 0}.data(), 4);
    dark->Blt(0, 0, white.Get(), nullptr, nullptr, &sub);
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(At(dark, x, 0), (Bytes{0, 0, 0, 0}));
    }
    // A half-strength add: each pixel of a pair adds to its own destination value.
    Surface grey = Solid(2, 1, {100, 100, 100, 0});
    std::memcpy(grey->GetPixelAddress(1, 0), Bytes{200, 0, 50, 0}.data(), 4);
    BlendParams half = Params(0x33, 128);
    grey->Blt(0, 0, white.Get(), nullptr, nullptr, &half);
    EXPECT_EQ(At(grey, 0, 0), (Bytes{227, 227, 227, 0}));
    EXPECT_EQ(At(grey, 1, 0), (Bytes{255, 127, 177, 0}));
}

TEST_P(BltEdge, RuleWipeEnds) {
    Surface src = Solid(5, 2, {10, 20, 30, 0}), rule = Solid(5, 2, {0, 0, 0, 0});
    for (int32_t x = 0; x < 5; ++x) {
        rule->GetPixelAddress(x, 1)[0] = 255;
    }
    BlendParams p = Params(0x35, 0);
    p.rule = rule.Get();
    Surface dst = Solid(5, 2, {100, 110, 120, 0});
    EXPECT_EQ(dst->Blt(0, 0, src.Get(), nullptr, nullptr, &p), 1);
    EXPECT_EQ(At(dst, 0, 0), (Bytes{100, 110, 120, 0}));
    EXPECT_EQ(At(dst, 4, 1), (Bytes{100, 110, 120, 0}));
    p.level = 512;
    dst->Blt(0, 0, src.Get(), nullptr, nullptr, &p);
    EXPECT_EQ(At(dst, 0, 0), (Bytes{10, 20, 30, 0}));
    EXPECT_EQ(At(dst, 4, 1), (Bytes{10, 20, 30, 0}));
    // Without a rule image there is nothing to wipe by.
    p.rule = nullptr;
    EXPECT_EQ(dst->Blt(0, 0, src.Get(), nullptr, nullptr, &p), 0);
}

// The rule image is aligned with the source, and a rule smaller than the source limits
// what is drawn instead of being read past its end.
TEST_P(BltEdge, RuleAlignedWithSourceAndClippedToIt) {
    Surface src = Solid(4, 4, {10, 20, 30, 0}), rule = Solid(2, 2, {0, 0, 0, 0});
    rule->GetPixelAddress(1, 1)[0] = 255;
    Surface dst = Solid(6, 6, {100, 100, 100, 0});
    BlendParams p = Params(0x35, 256);
    p.rule = rule.Get();
    RECT from{0, 0, 4, 4};
    EXPECT_EQ(dst->Blt(2, 2, src.Get(), &from, nullptr, &p), 1);
    EXPECT_EQ(At(dst, 3, 3), (Bytes{10, 20, 30, 0})); // rule (1, 1) at level 256: through
    EXPECT_EQ(At(dst, 2, 2), (Bytes{100, 100, 100, 0}));
    EXPECT_EQ(At(dst, 4, 4), (Bytes{100, 100, 100, 0})); // outside the rule image
    EXPECT_EQ(dst->GetDirtyRect(), (RECT{2, 2, 4, 4}));
}

TEST_P(BltEdge, RectanglesOutsideEitherSurfaceAreClipped) {
    Surface src = Solid(4, 4, {0, 0, 0, 0});
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            src->GetPixelAddress(x, y)[0] = uint8_t(10 * y + x);
        }
    }
    Surface dst = Solid(6, 6, {255, 255, 255, 255});
    RECT partly{-2, 2, 2, 10};
    EXPECT_EQ(dst->Blt(1, 1, src.Get(), &partly, nullptr, nullptr), 1);
    // Only source (0..1, 2..3) is drawn, at the place it would have had: (3..4, 1..2).
    EXPECT_EQ(At(dst, 3, 1)[0], 20);
    EXPECT_EQ(At(dst, 4, 2)[0], 31);
    EXPECT_EQ(At(dst, 2, 1)[0], 255);
    EXPECT_EQ(dst->GetDirtyRect(), (RECT{3, 1, 5, 3}));

    RECT outside{4, 0, 8, 4};
    EXPECT_EQ(dst->Blt(0, 0, src.Get(), &outside, nullptr, nullptr), 0);
    EXPECT_EQ(dst->Blt(-100, 3, src.Get(), nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(dst->Blt(0x7FFFFFF0, 0x7FFFFFF0, src.Get(), nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(dst->Blt(-0x7FFFFFF0, -3, src.Get(), nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(dst->Blt(0, 0, nullptr, nullptr, nullptr, nullptr), 0);

    // A destination corner partly outside, and a clip rectangle of the caller's.
    Surface d2 = Solid(6, 6, {255, 255, 255, 255});
    RECT clip{0, 0, 2, 6};
    EXPECT_EQ(d2->Blt(-1, -1, src.Get(), nullptr, &clip, nullptr), 1);
    EXPECT_EQ(At(d2, 0, 0)[0], 11);
    EXPECT_EQ(At(d2, 1, 2)[0], 32);
    EXPECT_EQ(At(d2, 2, 0)[0], 255);
    EXPECT_EQ(d2->GetDirtyRect(), (RECT{0, 0, 2, 3}));
}

TEST_P(BltEdge, IndexWithoutRoutineDrawsNothing) {
    Surface src = Solid(3, 3, {1, 1, 1, 1}), dst = Solid(3, 3, {5, 5, 5, 5});
    for (uint32_t index : {0x06u, 0x07u, 0x0Cu, 0x3Fu}) {
        BlendParams p = Params(index, 128);
        EXPECT_EQ(dst->Blt(0, 0, src.Get(), nullptr, nullptr, &p), 0) << index;
    }
    EXPECT_EQ(At(dst, 1, 1), (Bytes{5, 5, 5, 5}));
    EXPECT_TRUE(dst->GetDirtyRect().IsEmpty());
}

// Levels outside their range are not valid input; they are held at the range's ends
// rather than read past the tables.
TEST_P(BltEdge, LevelsOutsideRangeAreHeld) {
    Surface src = Solid(3, 1, {200, 100, 50, 0});
    Surface hi = Solid(3, 1, {0, 0, 0, 0}), top = Solid(3, 1, {0, 0, 0, 0});
    BlendParams big = Params(0x03, 30000), full = Params(0x03, 256);
    hi->Blt(0, 0, src.Get(), nullptr, nullptr, &big);
    top->Blt(0, 0, src.Get(), nullptr, nullptr, &full);
    EXPECT_EQ(At(hi, 2, 0), At(top, 2, 0));
    BlendParams negative = Params(0x01, -500);
    hi->Blt(0, 0, src.Get(), nullptr, nullptr, &negative);
    EXPECT_EQ(At(hi, 0, 0), (Bytes{0, 0, 0, 0}));
}

TEST_P(BltEdge, ColourMaskAndCell) {
    Surface src = Solid(4, 4, {0xFF, 0xFF, 0xFF, 0x20}), dst = Solid(8, 8, {0, 0, 0, 0});
    BlendParams p = Params(0x40000);
    p.colour = 0x0080F00F; // R 0x80, G 0xF0, B 0x0F
    SpriteCell cell;
    cell.anchorX = 1;
    cell.anchorY = 2;
    cell.source = RECT{1, 1, 3, 3};
    EXPECT_EQ(dst->BltCell(5, 5, src.Get(), cell, nullptr, &p), 1);
    EXPECT_EQ(At(dst, 4, 3), (Bytes{0x0F, 0xF0, 0x80, 0x20}));
    EXPECT_EQ(dst->GetDirtyRect(), (RECT{4, 3, 6, 5}));
}

INSTANTIATE_TEST_SUITE_P(Arithmetic, BltEdge, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Pair" : "Single"; });

} // namespace
} // namespace velmor::DxDraw
