#include "platform/sdl/WindowLayout.h"

#include <cstdint>

namespace velmor {

namespace {

int32_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return static_cast<int32_t>(q);
}

} // namespace

WindowLayout::WindowLayout(int width, int height, bool fullScreen, int barHeight) {
    if (!fullScreen || width <= 0 || height <= 0) {
        m_picture = {0, barHeight, kPictureWidth, barHeight + kPictureHeight};
        return;
    }
    // The largest 4:3 rectangle that fits, centred.
    int64_t w = width, h = height;
    if (w * kPictureHeight <= h * kPictureWidth) {
        h = w * kPictureHeight / kPictureWidth;
    } else {
        w = h * kPictureWidth / kPictureHeight;
    }
    auto left = static_cast<int32_t>((width - w) / 2);
    auto top = static_cast<int32_t>((height - h) / 2);
    m_picture = {left, top, left + static_cast<int32_t>(w), top + static_cast<int32_t>(h)};
}

POINT WindowLayout::ToClient(int x, int y) const {
    int64_t w = m_picture.Width() > 0 ? m_picture.Width() : 1;
    int64_t h = m_picture.Height() > 0 ? m_picture.Height() : 1;
    return {FloorDiv(int64_t{x - m_picture.left} * kPictureWidth, w),
            FloorDiv(int64_t{y - m_picture.top} * kPictureHeight, h)};
}

bool WindowLayout::OnPicture(int x, int y) const {
    return x >= m_picture.left && x < m_picture.right && y >= m_picture.top && y < m_picture.bottom;
}

} // namespace velmor
