#include "platform/sdl/WindowLayout.h"
#include "platform/sdl/SdlDisplay.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace velmor {
namespace {

TEST(WindowLayoutTest, WindowPutsThePictureBelowTheBarAtItsOwnSize) {
    WindowLayout layout(800, 622, false, 22);
    EXPECT_EQ(layout.Picture(), (RECT{0, 22, 800, 622}));
    EXPECT_EQ(layout.ToClient(10, 22), (POINT{10, 0}));
    EXPECT_EQ(layout.ToClient(10, 5), (POINT{10, -17})); // on the bar: above the client area
    EXPECT_FALSE(layout.OnPicture(10, 21));
    EXPECT_TRUE(layout.OnPicture(799, 621));
    EXPECT_FALSE(layout.OnPicture(800, 100));
}

// The picture's rectangle and the sharp filter's whole multiples for rooms of every shape
// in each mode; in a window the room lies below the bar.
TEST(WindowLayoutTest, EachModeScalesThePictureIntoItsRoom) {
    struct Case {
        int width, height;
        bool fullScreen;
        ScaleMode mode;
        RECT picture;
        SIZE steps;
        bool whole;
    };
    const ScaleMode I = ScaleMode::Integer, F = ScaleMode::Fit, S = ScaleMode::Stretch;
    const Case cases[] = {
        // 1000 × 900 window, 22 rows of bar: a room of 1000 × 878.
        {1000, 900, false, I, {100, 161, 900, 761}, {1, 1}, true},
        {1000, 900, false, F, {0, 86, 1000, 836}, {1, 1}, false},
        {1000, 900, false, S, {0, 22, 1000, 900}, {1, 1}, false},
        // Exactly 2× below the bar: every mode gives the same picture.
        {1600, 1222, false, I, {0, 22, 1600, 1222}, {2, 2}, true},
        {1600, 1222, false, F, {0, 22, 1600, 1222}, {2, 2}, true},
        {1600, 1222, false, S, {0, 22, 1600, 1222}, {2, 2}, true},
        // Full screen, 16:9 and 5:4: bars beside or above and below.
        {1920, 1080, true, I, {560, 240, 1360, 840}, {1, 1}, true},
        {1920, 1080, true, F, {240, 0, 1680, 1080}, {1, 1}, false},
        {1920, 1080, true, S, {0, 0, 1920, 1080}, {2, 1}, false},
        {1280, 1024, true, F, {0, 32, 1280, 992}, {1, 1}, false},
        {3840, 2160, true, I, {720, 180, 3120, 1980}, {3, 3}, true},
        {3840, 2160, true, F, {480, 0, 3360, 2160}, {3, 3}, false},
        {1366, 768, true, F, {171, 0, 1195, 768}, {1, 1}, false},
        // Smaller than 1×: integer falls back to the fitted size.
        {500, 422, false, I, {0, 34, 500, 409}, {1, 1}, false},
        {500, 422, false, F, {0, 34, 500, 409}, {1, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " mode " << static_cast<int>(c.mode));
        WindowLayout layout(c.width, c.height, c.fullScreen, 22, c.mode);
        EXPECT_EQ(layout.Picture(), c.picture);
        EXPECT_EQ(layout.SharpSteps().cx, c.steps.cx);
        EXPECT_EQ(layout.SharpSteps().cy, c.steps.cy);
        EXPECT_EQ(layout.WholeMultiple(), c.whole);
    }
}

// Window pixels map to the picture's pixels at every scale: the edges land on 0 and 799 /
// 599, a fraction rounds down, and the border around the picture maps to none, on every
// side, while the pointer still lies outside 0..799 there.
TEST(WindowLayoutTest, ThePointerMapsBackExactlyAndTheBorderToNone) {
    struct Case {
        int width, height;
        ScaleMode mode;
        int x, y;
        std::optional<POINT> at;
    };
    const ScaleMode I = ScaleMode::Integer, F = ScaleMode::Fit, S = ScaleMode::Stretch;
    const Case cases[] = {
        {1000, 900, F, 0, 86, POINT{0, 0}},
        {1000, 900, F, 999, 835, POINT{799, 599}},
        {1000, 900, F, 1, 87, POINT{0, 0}}, // 0.8 of a picture pixel
        {1000, 900, F, 2, 88, POINT{1, 1}}, // 1.6
        {1000, 900, F, 500, 461, POINT{400, 300}},
        {1000, 900, F, 500, 85, std::nullopt},  // the band above
        {1000, 900, F, 500, 836, std::nullopt}, // the band below
        {1000, 900, I, 99, 300, std::nullopt},  // left of the 1× picture
        {1000, 900, I, 900, 300, std::nullopt}, // right of it
        {1000, 900, I, 100, 161, POINT{0, 0}},
        {1000, 900, I, 899, 760, POINT{799, 599}},
        {1000, 900, S, 999, 899, POINT{799, 599}},
        {1000, 900, S, 0, 22, POINT{0, 0}},
        {1000, 900, S, 0, 21, std::nullopt}, // the menu bar
        {2400, 1866, F, 1199, 966, POINT{399, 300}},
        {2400, 1866, F, 1200, 968, POINT{400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " at " << c.x << "," << c.y);
        WindowLayout layout(c.width, c.height, false, c.height == 1866 ? 66 : 22, c.mode);
        std::optional<POINT> at = layout.PictureAt(c.x, c.y);
        ASSERT_EQ(at.has_value(), c.at.has_value());
        if (at) {
            EXPECT_EQ(*at, *c.at);
        } else {
            POINT outside = layout.ToClient(c.x, c.y);
            EXPECT_TRUE(outside.x < 0 || outside.x >= 800 || outside.y < 0 || outside.y >= 600)
                << outside.x << "," << outside.y;
        }
    }
}

TEST(WindowLayoutTest, TheUiScalesWithTheWindowInQuarterSteps) {
    EXPECT_EQ(UiScaleFor(800, 622, 22), 1.0f);
    EXPECT_EQ(UiScaleFor(640, 500, 22), 1.0f); // never below 1
    EXPECT_EQ(UiScaleFor(1000, 900, 22), 1.25f);
    EXPECT_EQ(UiScaleFor(1600, 1244, 22), 2.0f);
    EXPECT_EQ(UiScaleFor(1600, 1243, 22), 1.75f);
    EXPECT_EQ(UiScaleFor(2400, 1866, 22), 3.0f);
    EXPECT_EQ(UiScaleFor(3840, 2160, 22), 3.25f); // full screen: by the height
}

TEST(WindowLayoutTest, TheFirstStartIsTheLargestWholeMultipleThatFitsComfortably) {
    struct Case {
        RECT usable;
        SIZE size;
    };
    const Case cases[] = {
        {{0, 0, 3840, 2100}, {2400, 1866}}, // 4K with a panel: 3×
        {{0, 0, 1920, 1160}, {800, 622}},   // 1920 × 1200: 2× would not leave room
        {{0, 0, 2560, 1400}, {1600, 1244}},    {{0, 0, 1024, 700}, {800, 622}},
        {{0, 0, 640, 480}, {800, 622}}, // never below 1×
        {{100, 50, 1924, 1450}, {1600, 1244}},
    };
    for (const Case& c : cases) {
        SIZE size = FirstStartSize(c.usable, 22);
        EXPECT_EQ(size.cx, c.size.cx) << c.usable.Width() << "x" << c.usable.Height();
        EXPECT_EQ(size.cy, c.size.cy) << c.usable.Width() << "x" << c.usable.Height();
    }
}

// A remembered window opens as it was left where it suits the displays; a size that is
// negative, tiny, huge or larger than every display gives the first-start size, and a place
// off every display (or a size that was refused) a centred window. Mode and filter stay.
TEST(WindowLayoutTest, ARememberedWindowIsCheckedAgainstTheDisplays) {
    const std::vector<RECT> displays = {{0, 0, 2560, 1440}, {2560, 0, 4480, 1080}};
    const RECT usable{0, 0, 2560, 1400};
    const int32_t any = WindowSetup::kAnyPlace;
    struct Case {
        WindowSetup saved, opened;
    };
    const ScaleMode I = ScaleMode::Integer;
    const ScaleFilter N = ScaleFilter::Nearest;
    const Case cases[] = {
        {{100, 80, 1000, 900, I, N}, {100, 80, 1000, 900, I, N}},
        {{3000, 100, 1800, 1000, I, N}, {3000, 100, 1800, 1000, I, N}}, // the second display
        {{any, any, 1000, 900, I, N}, {any, any, 1000, 900, I, N}},
        {{-2000, 80, 1000, 900, I, N}, {any, any, 1000, 900, I, N}}, // off every display
        {{100, 5000, 1000, 900, I, N}, {any, any, 1000, 900, I, N}},
        {{100, 80, 0, 0, I, N}, {any, any, 1600, 1244, I, N}}, // the first start
        {{100, 80, -1000, 900, I, N}, {any, any, 1600, 1244, I, N}},
        {{100, 80, 120, 90, I, N}, {any, any, 1600, 1244, I, N}}, // too small to use
        {{100, 80, 2147483647, 900, I, N}, {any, any, 1600, 1244, I, N}},
        {{100, 80, 3000, 1200, I, N}, {any, any, 1600, 1244, I, N}}, // wider than any
        // Fits the first display, placed on the second: the desktop puts it right.
        {{2600, 80, 1900, 1300, I, N}, {2600, 80, 1900, 1300, I, N}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved.x << "," << c.saved.y << " " << c.saved.width
                                        << "x" << c.saved.height);
        EXPECT_EQ(OpenSetup(c.saved, displays, usable, 22), c.opened);
    }
}

} // namespace
} // namespace velmor

namespace velmor {
namespace {

// The rasterisers that draw on the CPU, by their GL_RENDERER strings, against devices.
TEST(SoftwareRasteriserTest, MesasCpuRasterisersAreKnownAndDevicesAreNot) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Gallium 0.4 on llvmpipe (LLVM 3.4, 256 bits)", true},
        {"Mesa X11 Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSoftwareRasteriser(c.name), c.software) << c.name;
    }
}

} // namespace
} // namespace velmor
