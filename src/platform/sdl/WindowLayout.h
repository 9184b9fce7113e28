// Where the 800 × 600 game picture lies in the window, and how a window position maps
// to the game's client coordinates; also the window's first-start size and the checks of a
// remembered one. Everything is in the drawable's pixels. In a window the picture's room is
// the area below the menu bar; in full screen it is the whole screen, and the menu bar (when
// shown) lies over it. The picture is scaled into its room by the scale mode, centred with
// black around it.
#pragma once

#include "lib/WinTypes.h"
#include "platform/WindowSetup.h"

#include <optional>
#include <vector>

namespace velmor {

class WindowLayout {
public:
    static constexpr int kPictureWidth = 800;
    static constexpr int kPictureHeight = 600;

    WindowLayout() = default;
    // The layout of a drawable area of width × height pixels with `barHeight` rows of menu
    // bar above the picture's room in a window.
    WindowLayout(int width, int height, bool fullScreen, int barHeight,
                 ScaleMode mode = ScaleMode::Fit);

    // The picture's rectangle in window coordinates.
    const RECT& Picture() const { return m_picture; }
    // The whole multiples (at least 1) that the sharp filter scales the picture by with
    // nearest before it scales the rest of the way with linear.
    SIZE SharpSteps() const;
    // Whether the picture is shown at whole multiples only, so that sharp is nearest.
    bool WholeMultiple() const;
    // A window position in client coordinates of the picture, rounded towards minus
    // infinity; outside the picture it lies outside 0..799 / 0..599.
    POINT ToClient(int x, int y) const;
    // The picture's pixel under a window position; none on the border around it.
    std::optional<POINT> PictureAt(int x, int y) const;
    // Whether a window position falls on the picture.
    bool OnPicture(int x, int y) const;

private:
    RECT m_picture{0, 0, kPictureWidth, kPictureHeight};
};

// The picture's rectangle in a room of width × height pixels, centred. Integer mode shows
// the largest whole multiple that fits, and the fitted size where not even 1× fits.
RECT ScalePicture(int width, int height, ScaleMode mode);

// The scale of the menu bar and the boxes for a drawable of width × height pixels whose
// window at 1× is 800 × (600 + `barHeight`): the picture's scale there, in quarter steps
// down, never below 1.
float UiScaleFor(int width, int height, int barHeight);

// The window's first-start size in desktop units: the largest whole multiple n of the
// picture for which n·800 × n·(600 + barHeight) fits comfortably (nine tenths of each side)
// in the display's usable area `usable`; never below 1×.
SIZE FirstStartSize(const RECT& usable, int barHeight);

// Where a window opens: `saved` as it is where its place and size suit the displays (their
// whole areas `displays`), else with the first-start size for the usable area `usable` of
// the primary display, centred (kAnyPlace). A size suits when it is at least half the 1×
// window and fits on some display; a place suits when the window's top left corner lies on
// some display.
WindowSetup OpenSetup(const WindowSetup& saved, const std::vector<RECT>& displays,
                      const RECT& usable, int barHeight);

} // namespace velmor
