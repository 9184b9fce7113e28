// The drawing context of a memory bitmap: what text output, scrolling and the
// presenter use to reach a bitmap's pixels. A context shows one bitmap at a time;
// attaching another returns the one it showed before, so that an owner can put it back.
#pragma once

#include <cstdint>

namespace velmor::DxDraw {

// The pixel memory and geometry of a bitmap as a context sees it.
struct BitmapView {
    uint8_t* bits = nullptr; // top row first when pitch > 0, else bottom row first
    int32_t width = 0;
    int32_t height = 0; // rows, always positive
    int32_t pitch = 0;  // bytes from one row to the row below it on screen
    int32_t bpp = 0;
    uint8_t* Row(int32_t y) const {
        uint8_t* top = pitch >= 0 ? bits : bits - int64_t(pitch) * (height - 1);
        return top + int64_t(pitch) * y;
    }
};

class DeviceContext {
public:
    // Shows `bitmap` and returns what was shown before.
    BitmapView Select(const BitmapView& bitmap) {
        BitmapView previous = m_bitmap;
        m_bitmap = bitmap;
        return previous;
    }
    const BitmapView& Bitmap() const { return m_bitmap; }

    // FIXME: glyph drawing and pixel scrolling arrive with the message text views.

private:
    BitmapView m_bitmap;
};

} // namespace velmor::DxDraw
