/*
 * Lays out, tints and drives the message window. LayoutFor derives every position from the text
 * size, and ApplyFont and ApplyLayout resize the window and move its buttons and icon to match.
 * ApplyBaseColour then tiles the background from the system image to the window's height. ShowText
 * types a message through TypeText and PrintPaged with CheckFontChange as the per-character
 * callback. That callback throws when the session's records flag a font change, and ShowText
 * catches it, applies the font and starts again. At larger sizes, PrintPaged makes WaitForMore the
 * view's overflow handler for the length of one print.
 */
#include "script/story/MessageWindow.h"

#include "act/Wait.h"
#include "dxdraw/TextState.h"
#include "lib/ScopeExit.h"
#include "misc/Error.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "script/core/GameSession.h"
#include "script/core/ScriptTrace.h"
#include "script/core/SystemImage.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace velmor {

namespace {

namespace blend = DxDraw::blend;
namespace text = DxDraw::text;

constexpr RECT kBackground{0, 40, 800, 240};
// A taller window takes the background's upper half at its top, its lower half at its
// bottom, and between them the upper half's last row again and again.
constexpr int32_t kBackgroundHalf = (kBackground.bottom - kBackground.top) / 2;
// The buttons' cells lie one below the other, 48 x 24 each, from (752, 288); in the
// window of the normal size they stand from (752, 40), one every 24 pixels.
constexpr int32_t kButtonCellLeft = 752;
constexpr int32_t kButtonCellTop = 288;
constexpr int32_t kButtonWidth = 48;
constexpr int32_t kButtonHeight = 24;
constexpr int32_t kButtonX = 752;
constexpr int32_t kButtonTop = 40;
// The icon's cell lies just under the fifth button's cell (288 + 5 × 24 = 408). In the window it
// sits at (752, 160), right where the fifth button ends (40 + 5 × 24 = 160).
constexpr RECT kIconCell{752, 408, 776, 432};
constexpr POINT kIconPlace{752, 160};
constexpr char16_t kSpeakerOpen = u'【';

void StepFrame() {
    WaitFrames(1, 0);
}

// The views keep colours as 0x00BBGGRR and take them for printing as 0x00RRGGBB.
uint32_t SwapRedBlue(uint32_t colour) {
    // For example, 0x00112233 becomes 0x00332211.
    return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The text view's per-character check of the game's records: a font changed in the
// settings aborts the print, which then starts again in the new font.
void CheckFontChange(void* records) {
    if (static_cast<const GameRecords*>(records)->settingsChanged & GameRecords::kFontChanged) {
        // ShowText catches this, clears the view and types the message again.
        throw ScriptException(ScriptAbort::TextOutput);
    }
}

} // namespace

std::u16string SubstituteNames(std::u16string_view text, std::u16string_view first,
                               std::u16string_view second) {
    constexpr size_t kLimit = MessageWindow::kTextChars - 1;
    std::u16string out;
    auto append = [&out](std::u16string_view part) {
        for (char16_t unit : part) {
            if (out.size() >= kLimit) {
                return;
            }
            out.push_back(unit);
        }
    };
    for (size_t i = 0; i < text.size() && out.size() < kLimit; ++i) {
        // Only #1 and #2 are replaced. Any other # is copied and the next unit is handled on the
        // next pass, so "#3" stays "#3" and a final "#" is kept. kLimit is 1023, which leaves room
        // for the terminating zero.
        if (text[i] == u'#' && i + 1 < text.size() &&
            (text[i + 1] == u'1' || text[i + 1] == u'2')) {
            append(text[i + 1] == u'1' ? first : second);
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    // A high surrogate whose low half was cut off goes too.
    if (out.size() == kLimit && out.back() >= 0xD800 && out.back() <= 0xDBFF) {
        out.pop_back();
    }
    return out;
}

bool StartsWithSpeaker(std::u16string_view text) {
    return !text.empty() && text[0] == kSpeakerOpen;
}

MessageLayout MessageWindow::LayoutFor(int32_t percent) {
    MessageLayout l;
    // If TextSizeFor gives 125, the font is 40 pixels and the window grows by 4 × 8 = 32, to a
    // height of 232 at y 368. The text view then runs from y 412 to 584, and 172 / 40 = 4 lines
    // fit. At 100 the growth is 0 and 140 / 32 = 4 lines.
    l.fontHeight = kFontHeight * TextSizeFor(percent) / 100;
    const int32_t growth = kTextLines * (l.fontHeight - kFontHeight);
    l.y = kY - growth;
    l.height = kHeight + growth;
    l.textRect = RECT{kX + kMarginLeft, l.y + kMarginTop, kX + kWidth - kMarginRight,
                      l.y + l.height - kMarginBottom};
    l.lines = (l.textRect.bottom - l.textRect.top) / l.fontHeight;
    // The buttons and the icon move down by the growth, keeping their distance from the window's
    // bottom.
    l.buttonTop = kButtonTop + growth;
    l.icon = POINT{kIconPlace.x, kIconPlace.y + growth};
    return l;
}

int32_t MessageWindow::CharDelay(int32_t percent) {
    // Integer division: 50 % gives 5 ms and 25 % gives 2 ms.
    return kBaseCharDelay * percent / 100;
}

std::vector<RECT> MessageWindow::AtlasCells() {
    std::vector<RECT> cells{kBackground, kIconCell};
    for (int k = 0; k < kButtons; ++k) {
        const int32_t top = kButtonCellTop + kButtonHeight * k;
        cells.push_back(
            RECT{kButtonCellLeft, top, kButtonCellLeft + kButtonWidth, top + kButtonHeight});
    }
    return cells;
}

MessageWindow::MessageWindow(GameSession& session)
    : DxMessWindow(kWidth, kHeight, kMarginLeft, kMarginRight, kMarginTop, kMarginBottom, false),
      m_session(session), m_pAtlas(session.systemImage) {
    SetPosition(kX, kY);
    for (int k = 0; k < kButtons; ++k) {
        const int32_t top = kButtonCellTop + kButtonHeight * k;
        DxDraw::SpriteCell cell =
            AtlasCell(kButtonCellLeft, top, kButtonCellLeft + kButtonWidth, top + kButtonHeight);
        auto button = std::make_unique<DxDraw::DxSprite>(m_pAtlas, &cell,
                                                         blend::kSourceAlpha | blend::kOpacity);
        // The buttons start at kButtonIdle and at the 100 % layout, at 40, 64, ..., 136 in the
        // window. ApplyFont below moves them if the settings' text size changes the layout.
        button->Params().level = kButtonIdle;
        button->SetPosition(kButtonX, m_layout.buttonTop + kButtonHeight * k);
        m_buttons[size_t(k)] = AddChild(std::move(button));
    }
    GetView()->SetTextFlags(GetView()->GetTextFlags() | text::kProportional);
    ApplyFont();
    ApplyBaseColour(GetSettings().baseColor);
    Hide();
}

void MessageWindow::ApplyBaseColour(const std::array<uint8_t, 4>& colour) {
    DxDraw::DxSurfaceSprite32* panel = GetPanel();
    // The panel is first cleared to fully transparent, so without an atlas only the flags and
    // level set below apply.
    panel->Fill(nullptr, 0, 0);
    if (m_pAtlas) {
        DxDraw::BlendParams mask;
        mask.flags = blend::kCopy | blend::kColourMask;
        // The mask colour packs colour[0], colour[1] and colour[2] as 0xRRGGBB.
        mask.colour = (uint32_t(colour[0]) << 16) | (uint32_t(colour[1]) << 8) | colour[2];
        const int32_t middle = kBackground.top + kBackgroundHalf;
        const RECT upper{kBackground.left, kBackground.top, kBackground.right, middle};
        const RECT lower{kBackground.left, middle, kBackground.right, kBackground.bottom};
        const RECT row{kBackground.left, middle - 1, kBackground.right, middle};
        const int32_t height = m_layout.height;
        panel->Blt(0, 0, m_pAtlas.Get(), &upper, nullptr, &mask);
        // Rows 100 up to height - 100 repeat the upper half's last row: at height 200 the loop
        // adds none, at 232 it adds 32. This reads m_layout.height, which ApplyLayout sets before
        // calling here.
        for (int32_t y = kBackgroundHalf; y < height - kBackgroundHalf; ++y) {
            panel->Blt(0, y, m_pAtlas.Get(), &row, nullptr, &mask);
        }
        panel->Blt(0, height - kBackgroundHalf, m_pAtlas.Get(), &lower, nullptr, &mask);
    }
    panel->Params().flags = blend::kSourceAlpha | blend::kOpacity;
    panel->Params().level = colour[3];
    panel->Invalidate(DxDraw::change::kShown | DxDraw::change::kContent);
}

void MessageWindow::ClearFontChange() {
    m_session.records.settingsChanged &= ~GameRecords::kFontChanged;
}

void MessageWindow::ApplyFont() {
    const MessageLayout layout = LayoutFor(GetSettings().textSize);
    // Only a change of height lays the window out again. The font size is taken from m_layout, so
    // when Resize fails the font keeps the old size too.
    if (layout.height != m_layout.height) {
        ApplyLayout(layout);
    }
    GetView()->SetFont(m_layout.fontHeight, 0, GetSettings().fontName.c_str());
}

void MessageWindow::ApplyLayout(const MessageLayout& layout) {
    if (!Resize(kWidth, layout.height)) {
        return; // the window stays as it was, and so does its font's size
    }
    m_layout = layout;
    SetPosition(kX, layout.y);
    for (int k = 0; k < kButtons; ++k) {
        m_buttons[size_t(k)]->SetPosition(kButtonX, layout.buttonTop + kButtonHeight * k);
    }
    if (m_pIcon) {
        m_pIcon->SetPosition(layout.icon.x, layout.icon.y);
    }
    ApplyBaseColour(GetSettings().baseColor);
}

RECT MessageWindow::ButtonRect(int k) {
    // This uses the fixed kY and kButtonTop. At any size the window's y falls by the growth while
    // buttonTop rises by it, so a button's screen top stays 440 + 24 k.
    const int32_t top = kY + kButtonTop + kButtonHeight * k;
    return RECT{kX + kButtonX, top, kX + kButtonX + kButtonWidth, top + kButtonHeight};
}

void MessageWindow::SetButtonLevel(int k, int16_t level) {
    DxDraw::DxSprite* button = m_buttons[size_t(k)];
    button->Params().level = level;
    button->Invalidate(DxDraw::change::kShown);
}

void MessageWindow::ShowButton(int k, bool shown) {
    DxDraw::DxSprite* button = m_buttons[size_t(k)];
    if (button->IsVisible() != shown) {
        shown ? button->Show() : button->Hide();
        button->Invalidate(DxDraw::change::kShown);
    }
}

void MessageWindow::Open() {
    if (IsVisible()) {
        return;
    }
    OpenAnimated();
    // Frames are stepped until the opening effect ends, so the call returns with the window fully
    // open.
    while (IsAnimating()) {
        StepFrame();
    }
    TraceEvent("window", "open");
}

void MessageWindow::Close() {
    if (!IsVisible()) {
        return;
    }
    CloseAndWait();
    TraceEvent("window", "close");
}

void MessageWindow::HideNow() {
    if (IsVisible()) {
        Hide();
        TraceEvent("window", "close");
    }
}

void MessageWindow::ShowNow() {
    if (!IsVisible()) {
        Show();
        GetView()->Show();
        TraceEvent("window", "open");
    }
}

void MessageWindow::PrintAtOnce(std::u16string_view message) {
    TextScript::DxMessView2* view = GetView();
    const uint32_t rgb = SwapRedBlue(view->GetColour());
    if (!StartsWithSpeaker(message)) {
        view->PrintText(u"\n", rgb, 0);
    }
    // With no callback, no font-change check runs and no records are passed, so a message printed
    // at once never restarts.
    PrintPaged(message, rgb, 0, nullptr);
}

void MessageWindow::PrintPaged(std::u16string_view message, uint32_t rgb, int32_t waitMs,
                               TextScript::DxMessBase::CharCallback callback) {
    TextScript::DxMessView2* view = GetView();
    // At the normal size a message longer than the window scrolls, as it always has.
    if (m_layout.fontHeight != kFontHeight) {
        // The handler captures this. The ScopeExit below removes it even when a font change throws
        // out of PrintText.
        view->SetOverflowHandler([this] { WaitForMore(); });
    }
    ScopeExit noMore([view] { view->SetOverflowHandler(nullptr); });
    view->PrintText(message, rgb, waitMs, callback, callback ? &m_session.records : nullptr);
}

void MessageWindow::ShowText(std::u16string_view message) {
    TextScript::DxMessView2* view = GetView();
    // A frame is stepped after the clear, before the cursor is reset and the new message begins.
    view->Clear(0);
    StepFrame();
    view->SetCursor(0, 0);
    view->SetAutoWait(GetSettings().messageSkip);
    // The colour is read once here and TypeText sets it again on every attempt, so a restarted
    // message keeps the same colour.
    const uint32_t colour = view->GetColour();
    // A font change flagged before typing is applied and cleared first, so CheckFontChange does
    // not abort at the first character.
    if (m_session.records.settingsChanged & GameRecords::kFontChanged) {
        ApplyFont();
        ClearFontChange();
    }
    view->SetTextFlags(view->GetTextFlags() | text::kAntialias);
    if (m_session.play.skip != 0) {
        PrintAtOnce(message);
        return;
    }
    for (;;) {
        try {
            TypeText(message, colour);
            return;
        } catch (const ScriptException& e) {
            // Any other abort goes on to the caller. The loop repeats for as long as each attempt
            // is cut short by a fresh font change, because ClearFontChange clears the flag each
            // time.
            if (e.Reason() != ScriptAbort::TextOutput) {
                throw;
            }
            // The font changed while typing: the message starts again in the new font.
            view->Clear(0);
            view->SetCursor(0, 0);
            ApplyFont();
            ClearFontChange();
        }
    }
}

void MessageWindow::TypeText(std::u16string_view message, uint32_t colour) {
    TextScript::DxMessView2* view = GetView();
    const uint32_t rgb = SwapRedBlue(colour);
    view->SetColour(colour);
    if (!StartsWithSpeaker(message)) {
        view->PrintText(u"\n", rgb, 0);
    }
    PrintPaged(message, rgb, CharDelay(GetSettings().messageWait), &CheckFontChange);
}

void MessageWindow::WaitForMore() {
    // There is no wait while the session skips or while a skip input is held.
    if (m_session.play.skip != 0 || (GetInputState().held & kSkipBits)) {
        return;
    }
    TraceEvent("more");
    if (m_session.play.autoMode) {
        // Auto mode waits the larger of messageSkip and kBaseCharDelay milliseconds, with
        // kWaitClick and kWaitSkip passed to WaitTime.
        WaitTime(std::max(GetSettings().messageSkip, kBaseCharDelay), kWaitClick | kWaitSkip);
        return;
    }
    GetView()->WaitKey(0);
}

DxDraw::DxSprite* MessageWindow::AddWaitIcon() {
    // Removing any earlier icon first keeps at most one icon in the window.
    RemoveWaitIcon();
    DxDraw::SpriteCell cell =
        AtlasCell(kIconCell.left, kIconCell.top, kIconCell.right, kIconCell.bottom);
    auto icon = std::make_unique<DxDraw::DxSprite>(m_pAtlas, &cell, blend::kSourceAlpha);
    icon->SetPosition(m_layout.icon.x, m_layout.icon.y);
    m_pIcon = AddChild(std::move(icon));
    return m_pIcon;
}

void MessageWindow::RemoveWaitIcon() {
    // The member is cleared before Destroy, so a second call finds nullptr and does nothing.
    if (DxDraw::DxSprite* icon = std::exchange(m_pIcon, nullptr)) {
        icon->Destroy();
    }
}

} // namespace velmor
