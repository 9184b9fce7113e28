// How text is laid into a surface: the font, spacing, text rectangle, cursor, colours
// and style a text view draws its characters with (DxSurface32::DrawChar), and the
// event callback that watches each character.
#pragma once

#include "dxdraw/TextFont.h"
#include "lib/ComPtr.h"
#include "lib/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace velmor::DxDraw {

class DxSurface32;

namespace text {
// Style flags.
constexpr uint32_t kBold = 0x1;
constexpr uint32_t kShadow = 0x2;
constexpr uint32_t kOutline = 0x4;
constexpr uint32_t kOutlineOnly = 0x8; // outline without the fill
constexpr uint32_t kProportional = 0x10;
constexpr uint32_t kAntialias = 0x8000;

// Events of the callback, around each character.
constexpr int kEventBefore = 0;   // result 1: the character is handled, nothing drawn
constexpr int kEventDrawn = 1;    // after the character was drawn
constexpr int kEventWrapped = 2;  // the line wrapped before the character
constexpr int kEventLineFeed = 3; // a line feed moved the cursor
constexpr int kEventScroll = 4;   // the text must scroll; non-zero: pixels stay put

constexpr uint32_t kWhite = 0xFFFFFF;
} // namespace text

struct TextState;
// Called around each character; `ch` is the character being drawn.
using TextEventCallback = int (*)(TextState* state, DxSurface32* surface, int event, uint32_t ch);

struct TextState {
    int32_t charSpacing = 0; // added to every character's width
    int32_t lineSpacing = 0; // added to every line's height
    int32_t beginCount = 0;  // outstanding begins of this state
    GlyphContext glyph;
    RECT textRect; // where text goes, inside the surface
    int32_t x = 0; // the cursor, relative to the text rectangle
    int32_t y = 0;
    // The width of the stops or closing brackets that follow the next character: they may
    // not begin a line, so the character wraps with them when they would not fit after it.
    int32_t keepWidth = 0;
    uint32_t colour = text::kWhite; // 0x00BBGGRR, red in the low byte
    uint32_t shadowColour = 0;
    uint32_t outlineColour = 0;
    uint32_t flags = 0;
    int32_t reserved = 0;
    int32_t mark = 0; // the callback's to keep; a print starts it at 0
    TextEventCallback callback = nullptr;
    void* callbackData = nullptr; // for the callback
    ComPtr<TextFont> font;

    // The first begin opens the font on `surface` in the mode of the anti-alias flag;
    // begins nest.
    void Begin(DxSurface32* surface);
    // The last end closes the font. An end without a begin is an assertion.
    void End();
    // Uses another font. Begins that are open move over to it.
    void SetFont(ComPtr<TextFont> newFont);
    // The character's cell without spacing: the font's height tall; as wide as the font
    // measures it with proportional width, otherwise half the height for ASCII, Latin-1
    // and half-width kana and the full height for every other character.
    SIZE CharSize(uint32_t ch);
    // The width of `length` UTF-16 units of text: each character's width plus the
    // character spacing (a surrogate pair counts as one character).
    int32_t TextWidth(const char16_t* text, size_t length);
    // The callback's answer for an event; 0 without a callback.
    int Notify(DxSurface32* surface, int event, uint32_t ch) {
        return callback ? callback(this, surface, event, ch) : 0;
    }
};

// Begins a text state for the life of a scope, so that an exception leaving a drawing
// (a callback may throw) ends what it began.
class TextStateScope {
public:
    TextStateScope(TextState& state, DxSurface32* surface) : m_state(state) {
        m_state.Begin(surface);
    }
    ~TextStateScope() { m_state.End(); }
    TextStateScope(const TextStateScope&) = delete;
    TextStateScope& operator=(const TextStateScope&) = delete;

private:
    TextState& m_state;
};

} // namespace velmor::DxDraw
