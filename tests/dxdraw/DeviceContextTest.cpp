// The drawing context of a bitmap: scrolling pixels inside a rectangle in every
// direction on both row orders, and drawing a glyph into an 8-bit bitmap in the text
// and background levels asked for, cut at the bitmap's edges.
#include "dxdraw/DeviceContext.h"
#include "dxdraw/DxImage.h"
#include "dxdraw/DxSurface32.h"
#include "platform/font/Font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace velmor::DxDraw {
namespace {

uint32_t At(const DxSurface32& s, int x, int y) {
    uint32_t v = 0;
    std::memcpy(&v, s.GetPixelAddress(x, y), 4);
    return v;
}

TEST(DeviceContext, ScrollMovesPixelsInsideTheRectangle) {
    const RECT rect{1, 1, 5, 4};
    struct Move {
        int dx, dy;
    };
    for (int32_t rows : {4, -4}) { // bottom-up and top-down
        for (Move m : {Move{0, -1}, Move{0, 2}, Move{1, 0}, Move{-2, 0}, Move{1, 1}, Move{0, -3}}) {
            SCOPED_TRACE(testing::Message() << rows << " " << m.dx << "," << m.dy);
            ComPtr<DxSurface32> s = CreateSurface(32);
            ASSERT_TRUE(s->Create(6, rows));
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 6; ++x) {
                    const uint32_t v = uint32_t(y * 6 + x + 1);
                    std::memcpy(s->GetPixelAddress(x, y), &v, 4);
                }
            }
            s->GetDC()->Scroll(rect, m.dx, m.dy);
            s->ReleaseDC();
            for (int y = 0; y < 4; ++y) {
                for (int x = 0; x < 6; ++x) {
                    const int sx = x - m.dx, sy = y - m.dy;
                    const bool inside =
                        x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                    const bool fromInside =
                        sx >= rect.left && sx < rect.right && sy >= rect.top && sy < rect.bottom;
                    const uint32_t want =
                        inside && fromInside ? uint32_t(sy * 6 + sx + 1) : uint32_t(y * 6 + x + 1);
                    ASSERT_EQ(At(*s, x, y), want) << x << "," << y;
                }
            }
        }
    }
}

TEST(DeviceContext, DrawsAGlyphInTheTextAndBackgroundLevels) {
    auto font = Font::Open(u"ＭＳ 明朝", 16);
    ASSERT_NE(font, nullptr);
    struct Case {
        int x, y;
        uint32_t text, back;
        bool opaque;
    };
    const Case cases[] = {
        {2, 3, 0x0F0F0F, 0, true},         // the scratch image's way
        {2, 3, 0xC8C8C8, 0x323232, false}, // the background left alone
        {-5, -4, 0xC8C8C8, 0x323232, true},
        {30, 10, 0x0F0F0F, 0, true}, // cut at the right and bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " opaque " << c.opaque);
        DxImage image(8);
        ASSERT_TRUE(image.Create(40, 20));
        for (int y = 0; y < 20; ++y) {
            std::memset(image.GetPixelAddress(0, y), 7, 40);
        }
        DeviceContext* dc = image.GetDC();
        EXPECT_EQ(dc->SelectFont(font.get()), nullptr);
        dc->SetTextColour(c.text);
        dc->SetBackColour(c.back);
        dc->SetOpaqueBackground(c.opaque);
        dc->DrawGlyph(c.x, c.y, U'永');
        EXPECT_EQ(dc->TextExtent(U'永'), 16);
        image.ReleaseDC();

        // The glyph as the font draws it, in a cell reaching the right edge.
        const int cellWidth = 40 - c.x;
        std::vector<uint8_t> cell(size_t(cellWidth) * 16);
        font->Render(U'永', cell.data(), cellWidth, cellWidth, 16);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x) {
                const bool inCell = x >= c.x && y >= c.y && y < c.y + 16;
                uint8_t want = 7;
                if (inCell && cell[size_t(y - c.y) * cellWidth + (x - c.x)]) {
                    want = uint8_t(c.text);
                } else if (inCell && c.opaque) {
                    want = uint8_t(c.back);
                }
                ASSERT_EQ(*image.GetPixelAddress(x, y), want) << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace velmor::DxDraw
