#include "platform/sdl/WindowLayout.h"

#include <gtest/gtest.h>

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

TEST(WindowLayoutTest, FullScreenLetterboxesAtFourToThree) {
    struct Case {
        int width, height;
        RECT picture;
    };
    const Case cases[] = {
        {1920, 1080, {240, 0, 1680, 1080}}, // bars left and right
        {1280, 1024, {0, 32, 1280, 992}},   // bars above and below
        {1024, 768, {0, 0, 1024, 768}},     // exactly 4:3
        {800, 600, {0, 0, 800, 600}},       {1366, 768, {171, 0, 1195, 768}},
    };
    for (const Case& c : cases) {
        WindowLayout layout(c.width, c.height, true, 22);
        EXPECT_EQ(layout.Picture(), c.picture) << c.width << "x" << c.height;
    }
}

TEST(WindowLayoutTest, FullScreenMapsThePointerThroughTheScale) {
    WindowLayout layout(1920, 1080, true, 22);
    EXPECT_EQ(layout.ToClient(240, 0), (POINT{0, 0}));
    EXPECT_EQ(layout.ToClient(1679, 1079), (POINT{799, 599}));
    EXPECT_EQ(layout.ToClient(960, 540), (POINT{400, 300}));
    // On the left bar the pointer lies left of the client area, never at 0.
    EXPECT_EQ(layout.ToClient(239, 10).x, -1);
    EXPECT_EQ(layout.ToClient(0, 10).x, -134);
    EXPECT_GE(layout.ToClient(1919, 10).x, 800);
    EXPECT_FALSE(layout.OnPicture(239, 10));
}

} // namespace
} // namespace velmor
