// Where the 800 × 600 game picture lies in the window, and how a window position maps
// to the game's client coordinates. In a window the picture sits below the menu bar at
// its own size; in full screen it is scaled to fill the screen at 4:3, with black bars
// left and right or above and below, and the menu bar (when shown) lies over it.
#pragma once

#include "lib/WinTypes.h"

namespace velmor {

class WindowLayout {
public:
    static constexpr int kPictureWidth = 800;
    static constexpr int kPictureHeight = 600;

    WindowLayout() = default;
    // The layout of a window whose drawable area is width × height.
    WindowLayout(int width, int height, bool fullScreen, int barHeight);

    // The picture's rectangle in window coordinates.
    const RECT& Picture() const { return m_picture; }
    // A window position in client coordinates of the picture, rounded towards minus
    // infinity; outside the picture it lies outside 0..799 / 0..599.
    POINT ToClient(int x, int y) const;
    // Whether a window position falls on the picture.
    bool OnPicture(int x, int y) const;

private:
    RECT m_picture{0, 0, kPictureWidth, kPictureHeight};
};

} // namespace velmor
