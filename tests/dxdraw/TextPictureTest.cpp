// A whole picture of text: a message window and a bare text view over a picture, in the
// Japanese serif face at 32 pixels, anti-aliased, bold and with a shadow, drawn by the
// view tree and checked against the reference picture data/text_view.png.
//
// With VELMOR_WRITE_PICTURES=DIR set, the picture is also written to DIR/text_view.png
// (to look at, or to make the reference anew after a deliberate change).
#include "TextTestSupport.h"
#include "dxdraw/DrawContext.h"
#include "dxdraw/DxMessWindow.h"
#include "dxdraw/DxScreenSurface32.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/DxSurface32.h"
#include "lib/Text.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace velmor::TextScript {
namespace {

// Draws a fixed scene (a painted background, a caption and a message window with wrapped
// mixed-width text) through the view tree into a 480 x 200 screen, then checks that two draws give
// identical pixels and that every pixel's colour matches the stored reference picture. The test is
// skipped unless the requested face resolves to IPAMincho. Setting VELMOR_WRITE_PICTURES makes it
// save the drawn picture first, so a new reference can be taken from a failing run.
constexpr int32_t kWidth = 480;
constexpr int32_t kHeight = 200;

// A dusk sky with a band of sea: something for the text to stand on.
ComPtr<DxDraw::DxSurface32> Picture() {
    ComPtr<DxDraw::DxSurface32> s = DxDraw::CreateSurface(32);
    EXPECT_TRUE(s->Create(kWidth, kHeight));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Bytes run blue, green, red, then the top byte; 0 there is opaque, since the shared
            // helpers treat 0xFF000000 as transparent.
            uint8_t* p = s->GetPixelAddress(x, y);
            const bool sea = y > 120;
            // Below row 120 the sea ripples: at x=10, y=130 blue is 120 + (70 + 390) % 40 = 140.
            p[0] = uint8_t(sea ? 120 + (x * 7 + y * 3) % 40 : 90 + y / 2); // blue
            p[1] = uint8_t(sea ? 70 + (x * 3) % 30 : 60 + y / 3 + x / 16); // green
            p[2] = uint8_t(sea ? 30 : 200 - y / 2 + x / 12);               // red
            p[3] = 0;
        }
    }
    return s;
}

// A fresh screen and tree are built on each call, so two calls can be compared for repeatable
// output.
std::vector<uint32_t> DrawScene() {
    DxDraw::DxScreenSurface32 screen;
    EXPECT_TRUE(screen.Create(kWidth, kHeight));
    screen.AddChild(std::make_unique<DxDraw::DxSprite>(Picture()));

    // At x=16 and 448 pixels wide, the caption leaves 16-pixel margins on both sides.
    DxMessView2* caption = screen.AddChild(std::make_unique<DxMessView2>(kWidth - 32, 44));
    caption->SetPosition(16, 12);
    caption->SetFont(32, 4, u"ＭＳ 明朝");
    caption->SetTextFlags(DxDraw::text::kBold | DxDraw::text::kShadow | DxDraw::text::kAntialias);
    caption->PrintText(u"夜明けの港 Harbour", 0xFFE8A0, 0);

    auto* window =
        screen.AddChild(std::make_unique<DxMessWindow>(kWidth, 128, 16, 16, 14, 10, true));
    // At y=72 with height 128, the window's bottom edge meets the screen's bottom edge at 200.
    window->SetPosition(0, 72);
    window->OpenAnimated();
    DxMessView2* view = window->GetView();
    view->SetFont(32, 6, u"ＭＳ 明朝");
    view->SetShadowColour(0x000000);
    view->PrintText(u"「あなたを待っていました。\nこの船はもうすぐ出ます」ｱｲｳ", 0xFFFFFF, 0);

    DxDraw::DrawContext ctx;
    screen.Draw(ctx);
    return test::Pixels(*screen.GetBackBuffer());
}

// Writes the pixels as 8-bit RGB, dropping the top byte, and returns false if the file cannot be
// opened or libpng fails.
bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error jumps back to this setjmp with a nonzero value, so ok turns false and the
    // struct and file are still released below.
    bool ok = png && info && setjmp(png_jmpbuf(png)) == 0;
    if (ok) {
        png_init_io(png, f);
        png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<uint8_t> row(size_t(kWidth) * 3);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = pixels[size_t(y) * kWidth + x];
                // A pixel is 0xTTRRGGBB, so shifting by 16 yields red and the low byte is blue.
                row[size_t(x) * 3] = uint8_t(p >> 16);
                row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
                row[size_t(x) * 3 + 2] = uint8_t(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return ok;
}

TEST(TextPicture, MessageWindowOverAPictureMatchesTheReference) {
    {
        auto probe = DxDraw::TextFont::Create();
        probe->SetFace(u"ＭＳ 明朝", 32);
        // Other faces would rasterise differently, so a mismatch would say nothing about the
        // drawing code.
        if (probe->GetFamilyName() != u"IPAMincho") {
            GTEST_SKIP() << "the reference is drawn with IPAMincho";
        }
    }
    const std::vector<uint32_t> pixels = DrawScene();
    EXPECT_EQ(DrawScene(), pixels) << "the same scene drew differently";
    if (const char* dir = std::getenv("VELMOR_WRITE_PICTURES")) {
        EXPECT_TRUE(WritePng(std::string(dir) + "/text_view.png", pixels));
    }

    ComPtr<DxDraw::DxSurface32> reference = DxDraw::CreateSurface(32);
    ASSERT_TRUE(reference->Load(
        nullptr, Utf8ToUtf16(std::string(VELMOR_TEST_DATA) + "/dxdraw/data/text_view.png")));
    ASSERT_EQ(reference->GetWidth(), kWidth);
    int differ = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Only the colour is compared; the top byte is masked off on both sides.
            const uint32_t want = test::PixelAt(*reference, x, y) & 0xFFFFFF;
            differ += (pixels[size_t(y) * kWidth + x] & 0xFFFFFF) != want;
        }
    }
    EXPECT_EQ(differ, 0) << "pixels differ from the reference";
}

} // namespace
} // namespace velmor::TextScript
