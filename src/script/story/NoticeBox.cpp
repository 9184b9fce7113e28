/*
 * Shows two boxes over the session's root drawing group: a notice that stays until a timer runs
 * out or a dismiss key is pressed, and a yes/no question answered by mouse or keys. Each box adds
 * a panel sprite cut from the system image and a 720-pixel text view as children of the root,
 * holds them in ScopedView for the call, and steps frames in a loop that reads the shared
 * InputState. A FontChangeWatch takes the records' font-changed bit so the box can reprint in the
 * new font, then sets the bit again on exit. DisplayWidth gives the 16-pixel units used to centre
 * text and size the answers.
 */
#include "script/story/NoticeBox.h"

#include "act/Wait.h"
#include "dxdraw/DxMessView2.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/HoverTracker.h"
#include "dxdraw/TextState.h"
#include "lib/Text.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "script/core/GameSession.h"
#include "script/core/ScopedView.h"
#include "script/core/ScriptTrace.h"
#include "script/core/SystemImage.h"

#include <array>
#include <memory>

namespace velmor {

namespace {

namespace blend = DxDraw::blend;

// One display unit is 16 pixels: "はい" is 2 wide characters, so 4 units, so 64 pixels.
constexpr int32_t kPixelsPerUnit = 16;
constexpr int32_t kFontHeight = 32;
constexpr int16_t kPanelLevel = 128;
constexpr int32_t kViewWidth = 720;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kHighlight = 0xFF0000;
// Pressing any of these ends a notice before its time.
constexpr uint32_t kDismissBits = kLeftButtonBit | kRightButtonBit | kConfirmBit | kCancelBit;

// The notice: a one-row panel with its text view.
constexpr RECT kNoticeCell{72, 240, 656, 282};
constexpr POINT kNoticePanel{108, 340};
constexpr POINT kNoticeView{40, 344};
constexpr int32_t kNoticeViewHeight = 42;
// The question: a two-row panel; the answers on the second row.
constexpr RECT kQuestionCell{72, 240, 656, 322};
// The view sits 4 pixels lower than the panel in both boxes: the question view at y 152 under the
// panel at 148, the notice view at 344 under 340.
constexpr POINT kQuestionPanel{108, 148};
constexpr POINT kQuestionView{40, 152};
constexpr int32_t kQuestionViewHeight = 126;
constexpr int32_t kAnswerY = 42;
constexpr std::array<std::u16string_view, 2> kAnswers{u"はい", u"いいえ"};
// These x values are in view coordinates; adding the view's x of 40 gives the screen hit x values
// below (264 + 40 = 304, 360 + 40 = 400).
constexpr std::array<int32_t, 2> kAnswerX{264, 360};
// Where the answers are hit on the screen: from x 304 and 400, y 190 to 230.
constexpr std::array<int32_t, 2> kAnswerHitX{304, 400};
constexpr int32_t kAnswerHitTop = 190;
constexpr int32_t kAnswerHitBottom = 230;

// Every loop in this file calls this once per pass before it reads `input` again.
void StepFrame() {
    WaitFrames(1, 0);
}

// Takes the font-changed bit of the records for a box, which gives it back when it closes
// so that the message window sees the change too.
class FontChangeWatch {
public:
    explicit FontChangeWatch(GameRecords& records) : m_records(records) {}
    // Sets the bit again only if Take cleared it, so a box that never saw a font change leaves the
    // records untouched.
    ~FontChangeWatch() {
        if (m_seen) {
            m_records.settingsChanged |= GameRecords::kFontChanged;
        }
    }
    FontChangeWatch(const FontChangeWatch&) = delete;
    FontChangeWatch& operator=(const FontChangeWatch&) = delete;
    // Clearing the bit makes Take answer true once for each change, so a box does not redraw on
    // every later frame.
    bool Take() {
        if (!(m_records.settingsChanged & GameRecords::kFontChanged)) {
            return false;
        }
        m_records.settingsChanged &= ~GameRecords::kFontChanged;
        m_seen = true;
        return true;
    }

private:
    GameRecords& m_records;
    bool m_seen = false;
};

DxDraw::DxSprite* AddPanel(GameSession& session, const RECT& cell, POINT place) {
    // The atlas cell is the RECT's corners, one of the two returned by NoticeAtlasCells.
    DxDraw::SpriteCell c = AtlasCell(cell.left, cell.top, cell.right, cell.bottom);
    auto panel = std::make_unique<DxDraw::DxSprite>(session.systemImage, &c,
                                                    blend::kSourceAlpha | blend::kOpacity);
    panel->Params().level = kPanelLevel;
    panel->SetPosition(place.x, place.y);
    // The root owns the sprite; the returned pointer is only for the caller's ScopedView.
    return session.hooks.root->AddChild(std::move(panel));
}

TextScript::DxMessView2* AddView(DxDraw::DxDrawGroup& root, int32_t height, POINT place,
                                 uint32_t flags) {
    auto view = std::make_unique<TextScript::DxMessView2>(kViewWidth, height);
    view->SetFont(kFontHeight, 0, GetSettings().fontName.c_str());
    // The flags are added to the view's current text flags, so the defaults are kept.
    view->SetTextFlags(view->GetTextFlags() | flags);
    view->SetPosition(place.x, place.y);
    return root.AddChild(std::move(view));
}

int32_t PixelWidth(std::u16string_view text) {
    return kPixelsPerUnit * DisplayWidth(text);
}

void PrintAt(TextScript::DxMessView2& view, std::u16string_view text, int32_t x, int32_t y,
             uint32_t rgb) {
    view.SetCursor(x, y);
    view.PrintText(text, rgb, 0);
}

void PrintCentred(TextScript::DxMessView2& view, std::u16string_view text) {
    // x = (720 - width) / 2; for "セーブしました", 7 wide characters, 14 units, 224 pixels, x is 248.
    PrintAt(view, text, (kViewWidth - PixelWidth(text)) / 2, 0, kWhite);
}

// Clears the area of answer `i` and prints it in `rgb`.
void PrintAnswer(TextScript::DxMessView2& view, size_t i, uint32_t rgb) {
    const std::u16string_view answer = kAnswers[i];
    // The area spans the answer's own width and one font height, so Fill erases the old colour
    // before the reprint.
    RECT area{kAnswerX[i], kAnswerY, kAnswerX[i] + PixelWidth(answer), kAnswerY + kFontHeight};
    view.Fill(&area, 0, 0);
    PrintAt(view, answer, kAnswerX[i], kAnswerY, rgb);
}

} // namespace

std::vector<RECT> NoticeAtlasCells() {
    // The notice's cell comes first, then the question's.
    return {kNoticeCell, kQuestionCell};
}

int32_t DisplayWidth(std::u16string_view text) {
    int32_t width = 0;
    // NextCodePoint advances `i`, by two units for a surrogate pair, so the loop has no increment
    // of its own.
    for (size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        width += c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2;
    }
    return width;
}

// The event is traced even when there is no root to draw on.
void ShowNotice(GameSession& session, std::u16string_view text, int32_t milliseconds) {
    TraceEvent("notice", Quoted(text));
    if (!session.hooks.root) {
        return;
    }
    session.outlets.Say(text);
    FontChangeWatch font(session.records);
    ScopedView<DxDraw::DxSprite> panel(AddPanel(session, kNoticeCell, kNoticePanel));
    ScopedView<TextScript::DxMessView2> view(
        AddView(*session.hooks.root, kNoticeViewHeight, kNoticeView, DxDraw::text::kAntialias));
    PrintCentred(*view.Get(), text);
    const InputState& input = GetInputState();
    // Waits for every key and button to be released first, so the press that led here cannot end
    // the notice at once.
    while (input.held != 0) {
        StepFrame();
    }
    uint32_t start = 0;
    StartTimer(start);
    // A negative time is treated as 0.
    while (!TimerElapsed(start, uint32_t(milliseconds > 0 ? milliseconds : 0))) {
        StepFrame();
        if (input.pressed & kDismissBits) {
            break;
        }
        if (font.Take()) {
            view->SetFont(kFontHeight, 0, GetSettings().fontName.c_str());
            view->Clear(0);
            PrintCentred(*view.Get(), text);
        }
    }
}

bool AskYesNo(GameSession& session, std::u16string_view text) {
    // Without a root nothing is asked and the answer is "いいえ".
    if (!session.hooks.root) {
        return false;
    }
    FontChangeWatch font(session.records);
    ScopedView<DxDraw::DxSprite> panel(AddPanel(session, kQuestionCell, kQuestionPanel));
    ScopedView<TextScript::DxMessView2> view(
        AddView(*session.hooks.root, kQuestionViewHeight, kQuestionView,
                DxDraw::text::kAntialias | DxDraw::text::kProportional));
    std::array<RECT, 2> hits;
    for (size_t i = 0; i < hits.size(); ++i) {
        // Screen rectangles sized by the text: "はい" spans x 304 to 368, "いいえ" (96 pixels) spans
        // 400 to 496.
        hits[i] = RECT{kAnswerHitX[i], kAnswerHitTop, kAnswerHitX[i] + PixelWidth(kAnswers[i]),
                       kAnswerHitBottom};
    }
    HoverTracker hover;
    auto redraw = [&] {
        view->Clear(0);
        PrintCentred(*view.Get(), text);
        for (size_t i = 0; i < kAnswers.size(); ++i) {
            // Only the answer in hover.selection takes the highlight colour; with none selected
            // both print white.
            PrintAnswer(*view.Get(), i, int32_t(i) == hover.selection ? kHighlight : kWhite);
        }
    };
    redraw();
    session.outlets.Say(text);
    const InputState& input = GetInputState();
    int32_t chosen = -1;
    while (chosen < 0) {
        StepFrame();
        if (font.Take()) {
            view->SetFont(kFontHeight, 0, GetSettings().fontName.c_str());
            redraw();
        }
        const int32_t under =
            hover.Track(hits.data(), int32_t(hits.size()), input.mouseX, input.mouseY, nullptr);
        // The cursor keys light an answer and Enter chooses it (with none lit, Enter lights
        // "はい" first); Escape answers "いいえ".
        auto showChange = [&] {
            // showChange runs once after Track and once after Navigate, because either may move
            // the selection within one frame.
            if (hover.changed && hover.previous >= 0) {
                PrintAnswer(*view.Get(), size_t(hover.previous), kWhite);
            }
            if (hover.changed && hover.selection >= 0) {
                PrintAnswer(*view.Get(), size_t(hover.selection), kHighlight);
                session.outlets.Say(kAnswers[size_t(hover.selection)]);
            }
        };
        showChange();
        const bool keyLights = (input.pressed & kConfirmBit) && hover.selection < 0;
        // When keyLights holds, Navigate gets kRightBit in place of the repeated keys, and the
        // Enter branch below is skipped for this frame, so that press only lights an answer.
        hover.Navigate(hits.data(), int32_t(hits.size()), keyLights ? kRightBit : input.repeated,
                       0);
        showChange();
        // A click over an answer wins, then Enter on a lit answer, then Escape, which yields 1,
        // "いいえ".
        if (under >= 0 && (input.pressed & kLeftButtonBit)) {
            chosen = under;
        } else if (!keyLights && hover.selection >= 0 && (input.pressed & kConfirmBit)) {
            chosen = hover.selection;
        } else if (input.pressed & kCancelBit) {
            chosen = 1;
        }
    }
    if (!(input.pressed & kLeftButtonBit)) {
        // The key's release is not a click on what comes next.
        while (input.held & (kConfirmBit | kCancelBit)) {
            StepFrame();
        }
    }
    session.outlets.Hush();
    // Only index 0, "はい", counts as yes.
    const bool yes = chosen == 0;
    TraceEvent("ask", Quoted(text) + (yes ? " -> yes" : " -> no"));
    return yes;
}

} // namespace velmor
