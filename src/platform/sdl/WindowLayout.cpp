/*
 * Computes where the 800×600 picture sits inside a room. Fit keeps 4:3, Stretch fills the whole
 * room, and Integer uses whole multiples. The room is shifted below the menu bar when windowed.
 * Window positions are mapped back to picture coordinates with floor division. The UI scale, the
 * first-start window size, and the check of a saved window setup reuse the same picture
 * dimensions.
 */
#include "platform/sdl/WindowLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velmor {

namespace {

constexpr int kWidth = WindowLayout::kPictureWidth;
constexpr int kHeight = WindowLayout::kPictureHeight;

// Rounds toward minus infinity. For example, -1 / 800 truncates to 0; the remainder is nonzero and
// the signs differ, so the result is -1.
int32_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return static_cast<int32_t>(q);
}

// The largest 4:3 size that fits.
SIZE FitSize(int64_t width, int64_t height) {
    // The comparison is done by cross-multiplication. For 1920×1080: 1,152,000 > 864,000, so
    // height limits the size, giving 1440×1080.
    if (width * kHeight <= height * kWidth) {
        return {static_cast<int32_t>(width), static_cast<int32_t>(width * kHeight / kWidth)};
    }
    return {static_cast<int32_t>(height * kWidth / kHeight), static_cast<int32_t>(height)};
}

RECT Centred(int width, int height, SIZE size) {
    int32_t left = (width - size.cx) / 2, top = (height - size.cy) / 2;
    return {left, top, left + size.cx, top + size.cy};
}

bool Contains(const RECT& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

} // namespace

RECT ScalePicture(int width, int height, ScaleMode mode) {
    if (width <= 0 || height <= 0) {
        return {0, 0, 0, 0};
    }
    SIZE size = FitSize(width, height);
    if (mode == ScaleMode::Stretch) {
        size = {width, height};
    } else if (mode == ScaleMode::Integer) {
        // For a 1920×1080 room, n = min(2, 1) = 1, which gives 800×600. Where n is 0, the fitted
        // size computed above is kept.
        int32_t n = std::min(width / kWidth, height / kHeight);
        if (n >= 1) {
            size = {n * kWidth, n * kHeight};
        }
    }
    // For a 1440-wide picture in 1920, the left edge is (1920 - 1440) / 2 = 240.
    return Centred(width, height, size);
}

WindowLayout::WindowLayout(int width, int height, bool fullScreen, int barHeight, ScaleMode mode) {
    int top = fullScreen ? 0 : barHeight;
    if (width <= 0 || height - top <= 0) {
        // With no room for a picture, it is placed at 1× just below the bar.
        m_picture = {0, top, kWidth, top + kHeight};
        return;
    }
    m_picture = ScalePicture(width, height - top, mode);
    m_picture.top += top;
    m_picture.bottom += top;
}

SIZE WindowLayout::SharpSteps() const {
    return {std::max(1, m_picture.Width() / kWidth), std::max(1, m_picture.Height() / kHeight)};
}

bool WindowLayout::WholeMultiple() const {
    SIZE steps = SharpSteps();
    return m_picture.Width() == steps.cx * kWidth && m_picture.Height() == steps.cy * kHeight;
}

POINT WindowLayout::ToClient(int x, int y) const {
    // A width or height of at least 1 is used so the division never divides by zero.
    int64_t w = m_picture.Width() > 0 ? m_picture.Width() : 1;
    int64_t h = m_picture.Height() > 0 ? m_picture.Height() : 1;
    // For a 1440-wide picture at left 240, x = 960 gives 720 × 800 / 1440 = 400.
    return {FloorDiv(int64_t{x - m_picture.left} * kWidth, w),
            FloorDiv(int64_t{y - m_picture.top} * kHeight, h)};
}

std::optional<POINT> WindowLayout::PictureAt(int x, int y) const {
    if (!OnPicture(x, y)) {
        return std::nullopt;
    }
    return ToClient(x, y);
}

bool WindowLayout::OnPicture(int x, int y) const {
    return Contains(m_picture, x, y);
}

float UiScaleFor(int width, int height, int barHeight) {
    double scale = std::min(static_cast<double>(width) / kWidth,
                            static_cast<double>(height) / (kHeight + std::max(0, barHeight)));
    // For 1920×1080 with a 20-pixel bar: min(2.4, 1080 / 620 ≈ 1.742) is 1.742, and floor(6.97) /
    // 4 = 1.5.
    return std::max(1.0f, static_cast<float>(std::floor(scale * 4) / 4));
}

SIZE FirstStartSize(const RECT& usable, int barHeight) {
    int64_t roomW = int64_t{usable.Width()} * 9 / 10, roomH = int64_t{usable.Height()} * 9 / 10;
    int32_t n = 1;
    // For usable 1920×1040 with a 20-pixel bar, the room is 1728×936. The multiple 2 would need a
    // height of 1240, so n stays 1 and the result is 800×620.
    while (int64_t{n + 1} * kWidth <= roomW && int64_t{n + 1} * (kHeight + barHeight) <= roomH) {
        ++n;
    }
    return {n * kWidth, n * (kHeight + barHeight)};
}

WindowSetup OpenSetup(const WindowSetup& saved, const std::vector<RECT>& displays,
                      const RECT& usable, int barHeight) {
    const int32_t minW = kWidth / 2, minH = (kHeight + barHeight) / 2;
    WindowSetup open = saved;
    bool sizeFits = saved.width >= minW && saved.height >= minH &&
                    std::any_of(displays.begin(), displays.end(), [&](const RECT& d) {
                        return saved.width <= d.Width() && saved.height <= d.Height();
                    });
    if (!sizeFits) {
        SIZE size = FirstStartSize(usable, barHeight);
        open.width = size.cx;
        open.height = size.cy;
    }
    // A place only counts once the size fits, so a replaced size always opens centred.
    bool placed = sizeFits && std::any_of(displays.begin(), displays.end(), [&](const RECT& d) {
                      return Contains(d, saved.x, saved.y);
                  });
    if (!placed) {
        open.x = open.y = WindowSetup::kAnyPlace;
    }
    return open;
}

} // namespace velmor
