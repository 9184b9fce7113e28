// The game's message window across the bottom of the screen: the text view of
// DxMessWindow over a background cut from the system image in the player's window
// colour, five buttons (history, skip, auto, quick save, quick load) down its right
// edge and the page wait's blinking icon. It types the messages with the text speed of
// the settings, restarting a message when the font changes.
//
// The text is drawn at the size of the setting TextSize. At a larger size the window grows
// upward by as much as its lines grow, so that as many lines fit as at the normal size;
// its width, margins, buttons and wait icon stay where they are against its bottom and
// right edges. A message that the larger text makes longer than the window's lines is
// typed part by part: when the window is full, the text view's click-wait cursor waits
// (traced `more`), then the rest goes on from the top.
#pragma once

#include "dxdraw/DxMessWindow.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/DxSurface32.h"
#include "lib/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class GameSession;

// Where the message window and its parts lie at one text size.
struct MessageLayout {
    int32_t fontHeight = 0; // the message font's height, in pixels
    int32_t y = 0;          // the window's top on the screen
    int32_t height = 0;     // the window's height (its width is always the screen's)
    RECT textRect{};        // the text view on the screen: where the text wraps and ends
    int32_t lines = 0;      // whole lines of the font that fit in the text view
    int32_t buttonTop = 0;  // the first button's top, in the window
    POINT icon{};           // the page wait's icon, in the window
};

class MessageWindow : public TextScript::DxMessWindow {
public:
    // Where the window lies on the screen, its size and the text view's margins.
    static constexpr int32_t kX = 0;
    static constexpr int32_t kY = 400;
    static constexpr int32_t kWidth = 800;
    static constexpr int32_t kHeight = 200;
    static constexpr int32_t kMarginLeft = 8;
    // The text stops where the column of buttons begins (x 752), so that no glyph of a
    // long line, or of one the player's long names lengthen, runs under them.
    static constexpr int32_t kMarginRight = 48;
    static constexpr int32_t kMarginTop = 44;
    static constexpr int32_t kMarginBottom = 16;
    static constexpr int32_t kFontHeight = 32;
    // The lines the text view is made to hold at every size: a narrator's message starts
    // on the second line, so this is a blank line and three of text.
    static constexpr int32_t kTextLines = 4;
    // The delay between typed characters at 100 % speed, in milliseconds.
    static constexpr int32_t kBaseCharDelay = 10;
    // A message holds at most this many UTF-16 units with the names put in, the
    // terminating zero included: a longer one is cut.
    static constexpr size_t kTextChars = 1024;

    enum Button : int { kHistory = 0, kSkip = 1, kAuto = 2, kQuickSave = 3, kQuickLoad = 4 };
    static constexpr int kButtons = 5;
    // Every cell the window takes from the system image: its background, its buttons and
    // the icon.
    static std::vector<RECT> AtlasCells();
    static constexpr int16_t kButtonIdle = 128; // the level of a button at rest
    static constexpr int16_t kButtonLit = 255;  // under the mouse, or its mode on

    // A hidden window of the session's game with the background and buttons cut from its
    // system image (none: neither is drawn), its colour and font from the settings.
    explicit MessageWindow(GameSession& session);

    // The background in the colour (red, green, blue) at the level colour[3].
    void ApplyBaseColour(const std::array<uint8_t, 4>& colour);
    // The font of the setting FontName at the size of the setting TextSize, the window
    // laid out for that size first when it changes. A change of layout clears the text.
    void ApplyFont();
    // The layout for text at `percent` of kFontHeight (a size of kTextSizes; any other is
    // taken as 100); the one the window has now.
    static MessageLayout LayoutFor(int32_t percent);
    const MessageLayout& Layout() const { return m_layout; }

    // Button k's hit rectangle on the screen, the same at every text size.
    static RECT ButtonRect(int k);
    DxDraw::DxSprite* GetButton(int k) const { return m_buttons[size_t(k)]; }
    void SetButtonLevel(int k, int16_t level);
    void ShowButton(int k, bool shown);

    // Opens the window (with its effect, frames stepped until it is open) when it is
    // hidden; closes it likewise when it shows. Hide and show it at once.
    void Open();
    void Close();
    void HideNow();
    void ShowNow();

    // Shows a message whose names are already in place: clears the view, then types it
    // at the speed of the settings, or prints it at once while skipping. A font change
    // while it types starts it again in the new font. Steps frames; may raise what a
    // frame raises.
    void ShowText(std::u16string_view text);
    // Prints `text` at once in the view's colour: from the first line when it begins
    // with 【, from the second otherwise (at a larger size part by part, as ShowText).
    void PrintAtOnce(std::u16string_view text);

    // The page wait's icon at the bottom right; it blinks while the page waits.
    DxDraw::DxSprite* AddWaitIcon();
    void RemoveWaitIcon();
    DxDraw::DxSprite* GetWaitIcon() const { return m_pIcon; }

    // The delay between typed characters at `percent` of the base delay.
    static int32_t CharDelay(int32_t percent);

private:
    void TypeText(std::u16string_view text, uint32_t colour);
    void ClearFontChange();
    void ApplyLayout(const MessageLayout& layout);
    // Prints through the view, `callback` checking the game's records at each character;
    // at a larger size a full view waits for more and the text goes on from its top.
    void PrintPaged(std::u16string_view text, uint32_t rgb, int32_t waitMs,
                    TextScript::DxMessBase::CharCallback callback);
    // The full window waits for the player before the message goes on (not while skipping).
    void WaitForMore();

    GameSession& m_session;
    MessageLayout m_layout = LayoutFor(100);
    ComPtr<DxDraw::DxSurface32> m_pAtlas;
    std::array<DxDraw::DxSprite*, kButtons> m_buttons{}; // owned by this group
    DxDraw::DxSprite* m_pIcon = nullptr;                 // owned by this group
};

// `text` with each #1 replaced by `first` and each #2 by `second`, cut to
// MessageWindow::kTextChars - 1 units without splitting a surrogate pair; a # before
// anything else stays as it is.
std::u16string SubstituteNames(std::u16string_view text, std::u16string_view first,
                               std::u16string_view second);

// Whether a message starts on the first line of the window (a speaker's name in 【】).
bool StartsWithSpeaker(std::u16string_view text);

} // namespace velmor
