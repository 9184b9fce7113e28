// Surface operations other than Blt: fills, the dirty rectangle, reference counting and
// duplicates, resampling, the polygon fills, the factory and the dialogs' bitmap.
#include "dxdraw/DxSurface32.h"
#include "dxdraw/DibSection.h"
#include "lib/ComPtr.h"
#include "misc/Error.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace velmor::DxDraw {
namespace {

using Surface = ComPtr<DxSurface32>;
using Bytes = std::array<uint8_t, 4>;

Surface Make(int32_t w, int32_t h) {
    Surface s = CreateSurface(32);
    EXPECT_TRUE(s->Create(w, h));
    return s;
}

Bytes At(DxSurface* s, int32_t x, int32_t y) {
    Bytes b;
    std::memcpy(b.data(), s->GetPixelAddress(x, y), 4);
    return b;
}

void Put(const Surface& s, int32_t x, int32_t y, Bytes b) {
    std::memcpy(s->GetPixelAddress(x, y), b.data(), 4);
}

// A null rectangle means the whole surface, so the fill covers all 4 × 3 pixels and the whole
// surface becomes dirty. Bytes read blue, green, red, then 255 minus the alpha given: 0x123456 at
// alpha 255 reads {0x56, 0x34, 0x12, 0}.
TEST(DxSurface32, FillSetAlphaAndDirtyRectangle) {
    Surface s = Make(4, 3);
    s->Fill(nullptr, 0x123456, 255);
    EXPECT_EQ(At(s.Get(), 3, 2), (Bytes{0x56, 0x34, 0x12, 0x00}));
    EXPECT_EQ(s->GetDirtyRect(), (RECT{0, 0, 4, 3}));

    s->ResetDirty();
    // Left equals right, so this rectangle has no width: nothing is filled and nothing is marked
    // dirty.
    RECT none{1, 1, 1, 3};
    s->Fill(&none, 0xFFFFFF, 0);
    EXPECT_TRUE(s->GetDirtyRect().IsEmpty());
    EXPECT_EQ(At(s.Get(), 1, 1), (Bytes{0x56, 0x34, 0x12, 0x00}));

    // The far corner lies past the 4 × 3 surface, so both the fill and the dirty rectangle stop at
    // {2, 1, 4, 3}; alpha 0x1FF acts as 0xFF and stores 0.
    s->FillRect(2, 1, 10, 10, 0xABCDEF, 0x1FF); // alpha counts its low byte only
    EXPECT_EQ(At(s.Get(), 3, 2), (Bytes{0xEF, 0xCD, 0xAB, 0x00}));
    EXPECT_EQ(At(s.Get(), 1, 2), (Bytes{0x56, 0x34, 0x12, 0x00}));
    EXPECT_EQ(s->GetDirtyRect(), (RECT{2, 1, 4, 3}));

    RECT left{0, 0, 1, 3};
    // Only the fourth byte changes: alpha 64 stores 255 − 64 = 191 and the colour stays. The dirty
    // rectangle grows to hold both {0, 0, 1, 3} and the earlier {2, 1, 4, 3}.
    s->SetAlpha(&left, 64);
    EXPECT_EQ(At(s.Get(), 0, 1), (Bytes{0x56, 0x34, 0x12, 191}));
    EXPECT_EQ(s->GetDirtyRect(), (RECT{0, 0, 4, 3}));

    // The clip rectangle bounds both the fill and what is marked.
    s->ResetDirty();
    s->SetClipRect(RECT{0, 0, 2, 2});
    RECT wide{-5, -5, 50, 50};
    s->Fill(&wide, 0, 255);
    EXPECT_EQ(At(s.Get(), 1, 1), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(At(s.Get(), 2, 2), (Bytes{0xEF, 0xCD, 0xAB, 0x00}));
    EXPECT_EQ(s->GetDirtyRect(), (RECT{0, 0, 2, 2}));
    // A null rectangle marks the whole surface, even though the clip set above is smaller.
    s->MarkDirty(nullptr);
    EXPECT_EQ(s->GetDirtyRect(), (RECT{0, 0, 4, 3}));
}

TEST(DxSurface32, ReferenceCountsAndDuplicates) {
    // Counted first, so the checks below compare differences and do not depend on surfaces other
    // tests left alive.
    int32_t live = DxSurface::LiveSurfaces();
    // A negative height is kept as given: the empty duplicate below reports −2 as well.
    Surface s = Make(3, -2);
    Put(s, 1, 1, {1, 2, 3, 4});
    // Sharing hands back the same object with one more reference and makes no new surface.
    ComPtr<DxSurface> shared = s->Duplicate(DxSurface::kDuplicateShare, nullptr);
    EXPECT_EQ(shared.Get(), s.Get());
    EXPECT_EQ(s->GetRefCount(), 2);
    EXPECT_FALSE(s->Duplicate(3, nullptr));

    ComPtr<DxSurface> empty = s->Duplicate(DxSurface::kDuplicateEmpty, nullptr);
    EXPECT_EQ(empty->GetHeight(), -2);
    EXPECT_EQ(At(empty.Get(), 1, 1), (Bytes{0, 0, 0, 0}));
    RECT part{1, 1, 3, 2};
    // The copy holds only the rectangle, so its (0, 0) is the source's (1, 1).
    ComPtr<DxSurface> copy = s->Duplicate(DxSurface::kDuplicateCopy, &part);
    EXPECT_EQ(copy->GetWidth(), 2);
    EXPECT_EQ(At(copy.Get(), 0, 0), (Bytes{1, 2, 3, 4}));
    // Three new surfaces: the original, the empty duplicate and the copy, since the shared pointer
    // is the original itself.
    EXPECT_EQ(DxSurface::LiveSurfaces(), live + 3);
    EXPECT_EQ(empty->GetRefCount(), 1);
    EXPECT_EQ(copy->GetRefCount(), 1);

    empty.Reset();
    copy.Reset();
    EXPECT_EQ(DxSurface::LiveSurfaces(), live + 1);
    shared.Reset();
    EXPECT_EQ(s->GetRefCount(), 1);
    s.Reset();
    EXPECT_EQ(DxSurface::LiveSurfaces(), live);
}

TEST(DxSurface32, StretchAveragesWhenReducingAndRepeatsWhenEnlarging) {
    Surface src = Make(4, 2);
    const uint8_t cols[4] = {10, 21, 100, 0};
    for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // Blue takes the column's value from cols, green 50 × row, and the fourth byte 60 ×
            // column.
            Put(src, x, y, {cols[x], uint8_t(y * 50), 0, uint8_t(x * 60)});
        }
    }
    Surface half = Make(2, 2);
    half->StretchBlt(RECT{0, 0, 2, 2}, src.Get(), RECT{0, 0, 4, 2});
    EXPECT_EQ(At(half.Get(), 0, 0), (Bytes{15, 0, 0, 30})); // (10 + 21) / 2, T (0 + 60) / 2
    // Columns 2 and 3 of row 1: blue (100 + 0) / 2 = 50, green stays 50, fourth byte (120 + 180) /
    // 2 = 150.
    EXPECT_EQ(At(half.Get(), 1, 1), (Bytes{50, 50, 0, 150}));

    Surface two = Make(2, 1), wide = Make(4, 2);
    Put(two, 0, 0, {1, 1, 1, 1});
    Put(two, 1, 0, {2, 2, 2, 2});
    wide->StretchBlt(RECT{0, 0, 4, 2}, two.Get(), RECT{0, 0, 2, 1});
    const uint8_t want[4] = {1, 1, 2, 2};
    for (int32_t x = 0; x < 4; ++x) {
        EXPECT_EQ(At(wide.Get(), x, 0)[0], want[x]);
        EXPECT_EQ(At(wide.Get(), x, 1)[0], want[x]);
    }
    // Rows reduce the same way as columns.
    Surface column = Make(1, 1);
    column->StretchBlt(RECT{0, 0, 1, 1}, src.Get(), RECT{0, 0, 1, 2});
    // Rows 0 and 1 of column 0: blue is 10 both times, green (0 + 50) / 2 = 25.
    EXPECT_EQ(At(column.Get(), 0, 0), (Bytes{10, 25, 0, 0}));
    // A source rectangle reaching outside the source reads nothing outside it.
    Surface outside = Make(3, 3);
    outside->StretchBlt(RECT{0, 0, 3, 3}, src.Get(), RECT{-2, -2, 5, 5});
    outside->StretchBlt(RECT{-10, -10, 30, 30}, src.Get(), RECT{0, 0, 0, 5});
}

TEST(DxSurface32, PolygonFillsMapSourceOntoDestination) {
    Surface src = Make(4, 4), dst = Make(6, 6);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            // Each pixel carries its own coordinates, blue x and green y, so a destination pixel
            // shows which source pixel reached it.
            Put(src, x, y, {uint8_t(x), uint8_t(y), 9, 0});
        }
    }
    dst->Fill(nullptr, 0xFFFFFF, 255);
    dst->ResetDirty();
    const POINTS quad[4] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    const POINTS from[4] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    // The quad sits one pixel in from the source's corners, so destination (3, 2) takes source (2,
    // 1).
    dst->FillQuad(quad, src.Get(), from, nullptr, nullptr);
    EXPECT_EQ(At(dst.Get(), 1, 1), (Bytes{0, 0, 9, 0}));
    EXPECT_EQ(At(dst.Get(), 3, 2), (Bytes{2, 1, 9, 0}));
    EXPECT_EQ(At(dst.Get(), 0, 0), (Bytes{255, 255, 255, 0}));
    // The corner at (4, 4) is filled, so the dirty rectangle's exclusive right and bottom edges
    // are 5.
    EXPECT_EQ(dst->GetDirtyRect(), (RECT{1, 1, 5, 5}));
    // Corners far outside both surfaces and a source triangle outside the source.
    const POINTS far[3] = {{-30000, -30000}, {30000, 0}, {0, 30000}};
    const POINTS farSrc[3] = {{-100, -100}, {100, 0}, {0, 100}};
    dst->FillTriangle(far, src.Get(), farSrc, nullptr, nullptr);
    EXPECT_EQ(At(dst.Get(), 1, 1), (Bytes{0, 0, 9, 0}));
}

TEST(DxSurface32, FactoryRefusesOtherDepths) {
    EXPECT_FALSE(CreateSurface(8));
    // With no platform to answer the assertion box, the assertion aborts as an error.
    EXPECT_THROW(CreateSurface(16), ExceptionHandleT);
    Surface s = CreateSurface(32);
    EXPECT_EQ(s->GetWidth(), 0);
    EXPECT_EQ(s->GetRefCount(), 1);
}

TEST(DibSection, CreatesHeaderPaletteAndZeroedBits) {
    DibSection d;
    ASSERT_TRUE(d.Create(3, -2, 8));
    EXPECT_EQ(d.GetPaletteCount(), 256u);
    EXPECT_EQ(d.GetHeaderSize(), 40u + 1024u);
    EXPECT_EQ(d.GetRowLength(), 4);
    EXPECT_EQ(d.GetImageSize(), 8u);
    // Byte 8 of the info header is the low byte of the height: 0xFE for −2 in two's complement.
    EXPECT_EQ(d.GetHeader()[8], 0xFE); // height as passed
    EXPECT_EQ(d.GetPalette()[4 * 255], 0);
    EXPECT_EQ(d.GetBits()[7], 0);
    // Creating again replaces the earlier bitmap. At 24 bits there is no palette, and a row of 5 ×
    // 3 = 15 bytes pads to 16.
    ASSERT_TRUE(d.Create(5, 2, 24));
    EXPECT_EQ(d.GetPalette(), nullptr);
    EXPECT_EQ(d.GetRowLength(), 16);
    EXPECT_FALSE(d.Create(0, 2, 24));
    EXPECT_EQ(d.GetBits(), nullptr);
}

} // namespace
} // namespace velmor::DxDraw
