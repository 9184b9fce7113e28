#include "dxdraw/DeviceContext.h"

#include "platform/font/Font.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace velmor::DxDraw {

namespace {

// On the grey palette a colour's level is its index; the red byte stands for all three.
uint8_t GreyLevel(uint32_t colour) {
    return uint8_t(colour & 0xFF);
}

} // namespace

void DeviceContext::DrawGlyph(int32_t x, int32_t y, char32_t ch) {
    if (!m_pFont || !m_bitmap.bits || m_bitmap.bpp != 8) {
        return;
    }
    const int32_t cellHeight = m_pFont->Height();
    const int32_t cellWidth = m_bitmap.width - std::max(0, x);
    const int32_t top = std::max(0, y);
    const int32_t bottom = int32_t(std::min<int64_t>(m_bitmap.height, int64_t(y) + cellHeight));
    const int32_t left = std::max(0, x);
    // A cell that starts further left than the widest glyph reaches shows nothing.
    const int64_t fullWidth = int64_t(m_bitmap.width) - x;
    if (cellWidth <= 0 || top >= bottom || fullWidth > int64_t(m_bitmap.width) + 4 * cellHeight) {
        return;
    }
    const uint8_t text = GreyLevel(m_textColour), back = GreyLevel(m_backColour);
    // The scratch image's case, black behind the glyph at level 15, is drawn in place.
    if (x >= 0 && y >= 0 && m_opaqueBackground && text == Font::kCovered && back == 0) {
        m_pFont->Render(ch, m_bitmap.Row(y) + x, m_bitmap.pitch, cellWidth, bottom - y);
        return;
    }
    // Anything else is drawn aside and copied, which also cuts a cell that starts
    // outside the bitmap.
    std::vector<uint8_t> cell(size_t(fullWidth) * size_t(cellHeight));
    m_pFont->Render(ch, cell.data(), int32_t(fullWidth), int32_t(fullWidth), cellHeight);
    for (int32_t row = top; row < bottom; ++row) {
        const uint8_t* in = cell.data() + size_t(row - y) * size_t(fullWidth) + (left - x);
        uint8_t* out = m_bitmap.Row(row) + left;
        for (int32_t col = 0; col < m_bitmap.width - left; ++col) {
            if (in[col]) {
                out[col] = text;
            } else if (m_opaqueBackground) {
                out[col] = back;
            }
        }
    }
}

int32_t DeviceContext::TextExtent(char32_t ch) const {
    return m_pFont ? m_pFont->Advance(ch) : 0;
}

void DeviceContext::Scroll(const RECT& rect, int32_t dx, int32_t dy) {
    if (!m_bitmap.bits || m_bitmap.bpp < 8) {
        return;
    }
    const RECT area = {std::max(rect.left, 0), std::max(rect.top, 0),
                       std::min(rect.right, m_bitmap.width),
                       std::min(rect.bottom, m_bitmap.height)};
    // Where the moved pixels land inside the area.
    const RECT dst = {std::max(area.left, area.left + dx), std::max(area.top, area.top + dy),
                      std::min(area.right, area.right + dx),
                      std::min(area.bottom, area.bottom + dy)};
    if (dst.IsEmpty()) {
        return;
    }
    const int32_t bytes = m_bitmap.bpp / 8;
    const size_t rowBytes = size_t(dst.Width()) * size_t(bytes);
    // Rows are taken in the order that reads each source row before it is overwritten.
    const int32_t first = dy <= 0 ? dst.top : dst.bottom - 1;
    const int32_t step = dy <= 0 ? 1 : -1;
    for (int32_t i = 0, y = first; i < dst.Height(); ++i, y += step) {
        uint8_t* out = m_bitmap.Row(y) + int64_t(dst.left) * bytes;
        const uint8_t* in = m_bitmap.Row(y - dy) + int64_t(dst.left - dx) * bytes;
        std::memmove(out, in, rowBytes);
    }
}

} // namespace velmor::DxDraw
