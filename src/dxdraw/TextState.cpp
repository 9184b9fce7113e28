/*
 * Ties a text state's begins to its font's: the state's first Begin and last End open and close
 * the font on the state's glyph context, and SetFont moves open begins from one font to the next.
 * CharSize and TextWidth measure either a fixed half or full cell of the font's height or, with
 * proportional width, the font's own width through that glyph context.
 */
#include "dxdraw/TextState.h"

#include "lib/Text.h"
#include "misc/Debug.h"

#include <string_view>
#include <utility>

namespace velmor::DxDraw {

namespace {

// Where the text state's assertions are raised from, in the engine's own numbering.
constexpr const char* kAssertSource = "dxdraw/dxdraw";
constexpr int kLineNoEnd = 236;
constexpr int kLineNoMeasure = 246;

// U+FF61 to U+FF9F is the half-width katakana block; it and every code point up to 0xFF count as
// half a cell.
bool IsHalfWidth(uint32_t ch) {
    return ch <= 0xFF || (ch >= 0xFF61 && ch <= 0xFF9F);
}

} // namespace

void TextState::Begin(DxSurface32* surface) {
    // Nested begins only count; the font sees one begin per state however deep the nesting goes.
    if (beginCount++ == 0) {
        glyph.target = surface; // kept for a font set while begun
        if (font) {
            font->Begin(glyph, surface, (flags & text::kAntialias) != 0);
        }
    }
}

void TextState::End() {
    // An unmatched End is reported and leaves the count at 0 instead of going negative.
    if (beginCount == 0) {
        Assert("m_BeginCount", kAssertSource, kLineNoEnd);
        return;
    }
    if (--beginCount == 0 && font) {
        font->End(glyph);
    }
}

void TextState::SetFont(ComPtr<TextFont> newFont) {
    if (beginCount > 0) {
        // The target is read before the old font's End, and ending before the move keeps each
        // font's begin count balanced.
        DxSurface32* surface = glyph.target;
        if (font) {
            font->End(glyph);
        }
        font = std::move(newFont);
        if (font) {
            font->Begin(glyph, surface, (flags & text::kAntialias) != 0);
        }
        return;
    }
    font = std::move(newFont);
}

SIZE TextState::CharSize(uint32_t ch) {
    const int32_t height = font ? font->GetHeight() : 0;
    if (!(flags & text::kProportional) || !font) {
        // Example, height 16: 'A' gives 8×16 and a kanji 16×16; with no font both are 0×0.
        return SIZE{IsHalfWidth(ch) ? height / 2 : height, height};
    }
    // Measuring outside a begin is reported but still goes on, and Measure then uses the normal
    // font.
    if (!glyph.hdc && beginCount == 0) {
        Assert("hdc!=NULL || m_BeginCount!=0", kAssertSource, kLineNoMeasure);
    }
    return SIZE{font->Measure(glyph, ch), height};
}

int32_t TextState::TextWidth(const char16_t* text, size_t length) {
    if (!text) {
        return 0;
    }
    const std::u16string_view view(text, length);
    int32_t width = 0;
    for (size_t i = 0; i < view.size();) {
        width += CharSize(NextCodePoint(view, i)).cx + charSpacing;
    }
    return width;
}

} // namespace velmor::DxDraw
