// The text view as the game's screens use it: clearing and placing text, colours and
// font, printing a text or a control stream with per-character waits, and the
// click-wait cursor. DxMessView2 implements it.
#pragma once

#include "dxdraw/IWaitSound.h"
#include "lib/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace velmor {
struct ActTask;
}

namespace velmor::TextScript {

// One entry of a control stream: characters, and changes of the wait, colour and style
// between them. A stream ends with an entry of type control::kEnd.
struct ControlEntry {
    int32_t type = 0;
    int32_t value = 0;
};

namespace control {
constexpr int32_t kEnd = 0;
constexpr int32_t kChar = 1;       // value: a UTF-16 unit in the low 16 bits
constexpr int32_t kWait = 2;       // value: the per-character wait in milliseconds
constexpr int32_t kColour = 4;     // value: the text colour 0x00BBGGRR
constexpr int32_t kBold = 5;       // value: on (non-zero) or off
constexpr int32_t kWaitSwitch = 6; // value: whether characters wait at all
constexpr int32_t kShadow = 8;     // value: on or off
constexpr int32_t kOutline = 9;    // value: on or off
// Types 3 and 7, and any other, are passed over.

// A print holds at most this many entries, the end included: a longer text is cut.
constexpr size_t kMaxEntries = 1024;
} // namespace control

class DxMessBase {
public:
    // Called after each typed character that waits, before the wait; it may throw to
    // abort the print (the game's font-change check does).
    using CharCallback = void (*)(void* userData);

    virtual ~DxMessBase() = default;

    // Fills the whole view with `rgb` (0x00RRGGBB), fully transparent.
    virtual void Clear(uint32_t rgb) = 0;
    // The cursor, relative to the text rectangle.
    virtual void SetCursor(int32_t x, int32_t y) = 0;
    virtual POINT GetCursor() const = 0;
    // The cell of a full-width character with the spacing: (font height + character
    // spacing, font height + line spacing).
    virtual SIZE GetCharCell() const = 0;
    // Colours are 0x00BBGGRR (red in the low byte).
    virtual uint32_t GetColour() const = 0;
    virtual uint32_t GetOutlineColour() const = 0;
    virtual uint32_t GetShadowColour() const = 0;
    virtual void SetColour(uint32_t colour) = 0;
    virtual void SetOutlineColour(uint32_t colour) = 0;
    virtual void SetShadowColour(uint32_t colour) = 0;
    // A new font of `face` (null: "ＭＳ ゴシック") with cells `height` pixels tall and
    // `lineSpacing` between lines; the character spacing goes back to 0.
    virtual void SetFont(int32_t height, int32_t lineSpacing, const char16_t* face) = 0;
    // What the text state's event callback left in its mark; 0 after a print.
    virtual int32_t GetMark() const = 0;
    virtual int32_t GetWidth() const = 0;
    virtual int32_t GetHeight() const = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
    // Types `stream` in `rgb` (0x00RRGGBB) with `waitMs` between characters, calling
    // `callback` with `userData` before each wait.
    virtual void Print(const ControlEntry* stream, uint32_t rgb, int32_t waitMs,
                       CharCallback callback, void* userData) = 0;
    // Prints `text` as Print does, with the markers #1 and #2 replaced by the player's
    // names; a # followed by anything else stays as it is.
    virtual void PrintText(std::u16string_view text, uint32_t rgb, int32_t waitMs,
                           CharCallback callback, void* userData) = 0;
    // Draws the characters of `stream` and applies its changes, waiting after each
    // character as the view's wait settings say.
    virtual void Play(const ControlEntry* stream) = 0;
    // Shows click-wait cursor `cursor` and steps frames until the wait ends (a click
    // or key, `sound` ending, or the auto-advance time); returns the input bits that
    // ended it (0 when the sound or nothing in particular did).
    virtual int32_t WaitKey(int32_t cursor, std::shared_ptr<IWaitSound> sound) = 0;
    // The text state's style flags (DxDraw::text).
    virtual void SetTextFlags(uint32_t flags) = 0;
    virtual uint32_t GetTextFlags() const = 0;
    // Starts the click wait without waiting: its task runs at each frame's task level
    // 2 until it ends. The view keeps the task; see DxMessView2.
    virtual ActTask* StartWaitKey(int32_t cursor, std::shared_ptr<IWaitSound> sound) = 0;
};

} // namespace velmor::TextScript
