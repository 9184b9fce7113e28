// The drawing context of a memory bitmap: what text output, scrolling and the
// presenter use to reach a bitmap's pixels. A context shows one bitmap at a time;
// attaching another returns the one it showed before, so that an owner can put it back.
#pragma once

#include "lib/WinTypes.h"

#include <cstdint>

namespace velmor {
class Font;
}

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

    // Text output. The font belongs to the caller, who keeps it alive while it is
    // selected; selecting returns the font selected before (null at first).
    Font* SelectFont(Font* font) {
        Font* previous = m_pFont;
        m_pFont = font;
        return previous;
    }
    Font* GetFont() const { return m_pFont; }
    // Colours 0x00BBGGRR. A new context writes black text on an opaque white background.
    void SetTextColour(uint32_t colour) { m_textColour = colour; }
    void SetBackColour(uint32_t colour) { m_backColour = colour; }
    void SetOpaqueBackground(bool opaque) { m_opaqueBackground = opaque; }

    // Draws `ch` in the selected font with its cell's top-left at (x, y). Only 8-bit
    // bitmaps with the grey palette take text: a covered pixel becomes the grey level of
    // the text colour (its low byte), and with an opaque background every other pixel of
    // the cell the level of the background colour. The cell is the font's height tall
    // and reaches the bitmap's right edge; nothing outside the bitmap is written.
    void DrawGlyph(int32_t x, int32_t y, char32_t ch);
    // The width text measurement gives `ch` in the selected font; 0 without one.
    int32_t TextExtent(char32_t ch) const;
    // Moves the pixels of `rect` (cut to the bitmap) by (dx, dy) inside it: what moves
    // out of the rectangle is lost, and what nothing moves onto keeps its old pixels.
    void Scroll(const RECT& rect, int32_t dx, int32_t dy);

private:
    BitmapView m_bitmap;
    Font* m_pFont = nullptr;
    uint32_t m_textColour = 0;
    uint32_t m_backColour = 0xFFFFFF;
    bool m_opaqueBackground = true;
};

} // namespace velmor::DxDraw
