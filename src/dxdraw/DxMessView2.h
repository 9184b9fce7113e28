// The text view: a transparent 32-bit sprite that text is typed into, character by
// character, through its text state. Owned by the group it is added to, like any view.
//
// Typing waits between characters by stepping frames (act/Wait.h), unless the player
// holds a skip key or the game skips (MessageEnvironment). The click wait shows a
// cursor from the system image beside the view, in the view's parent group, and runs as
// a task at task level kTaskLevel; the view keeps the task and its cursor and frees both
// when the next wait starts, when EndWaitKey is called, or when it is destroyed.
#pragma once

#include "dxdraw/DxMessBase.h"
#include "dxdraw/DxSurfaceSprite32.h"
#include "dxdraw/SpriteCell.h"
#include "dxdraw/TextState.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace velmor::TextScript {

// The stops, commas and closing brackets: characters that may not begin a line.
bool MayNotBeginALine(char32_t ch);

class DxMessView2 : public DxDraw::DxSurfaceSprite32, public DxMessBase {
public:
    // The task level the text views' per-frame tasks run at: after the view tree's
    // tick, before the frame is drawn.
    static constexpr int kTaskLevel = 2;
    // How long each cell of the click-wait cursor shows.
    static constexpr uint32_t kCursorCellMs = 100;

    // A transparent view of width × height drawn with its own transparency, its text
    // rectangle the whole view, bold and shadow on, and no font until SetFont.
    DxMessView2(int32_t width, int32_t height);
    ~DxMessView2() override;

    // Makes the view width × height, cleared, its text rectangle the whole view again;
    // the cursor stays. False when no surface of that size can be made.
    bool Resize(int32_t width, int32_t height);

    void Clear(uint32_t rgb) override;
    void SetCursor(int32_t x, int32_t y) override;
    POINT GetCursor() const override;
    SIZE GetCharCell() const override;
    uint32_t GetColour() const override { return m_state.colour; }
    uint32_t GetOutlineColour() const override { return m_state.outlineColour; }
    uint32_t GetShadowColour() const override { return m_state.shadowColour; }
    void SetColour(uint32_t colour) override { m_state.colour = colour; }
    void SetOutlineColour(uint32_t colour) override { m_state.outlineColour = colour; }
    void SetShadowColour(uint32_t colour) override { m_state.shadowColour = colour; }
    void SetFont(int32_t height, int32_t lineSpacing, const char16_t* face) override;
    int32_t GetMark() const override { return m_state.mark; }
    int32_t GetWidth() const override;
    int32_t GetHeight() const override;
    void Hide() override { ssView::Hide(); }
    void Show() override { ssView::Show(); }
    void Print(const ControlEntry* stream, uint32_t rgb, int32_t waitMs,
               CharCallback callback = nullptr, void* userData = nullptr) override;
    void PrintText(std::u16string_view text, uint32_t rgb, int32_t waitMs,
                   CharCallback callback = nullptr, void* userData = nullptr) override;
    void Play(const ControlEntry* stream) override;
    int32_t WaitKey(int32_t cursor, std::shared_ptr<IWaitSound> sound = nullptr) override;
    void SetTextFlags(uint32_t flags) override { m_state.flags = flags; }
    uint32_t GetTextFlags() const override { return m_state.flags; }
    ActTask* StartWaitKey(int32_t cursor, std::shared_ptr<IWaitSound> sound = nullptr) override;

    // The time after which a click wait ends by itself while a skip key is held, in
    // milliseconds; 0 (the default) never.
    void SetAutoWait(int32_t milliseconds) { m_autoWait = milliseconds; }
    int32_t GetAutoWait() const { return m_autoWait; }
    // The wait between typed characters and whether characters wait at all, as the
    // last print or control entry set them.
    int32_t GetCharWait() const { return m_waitMs; }
    bool GetWaitSwitch() const { return m_waitSwitch != 0; }
    // The width `text` takes in the view's font and style (begun for the measurement,
    // as proportional widths need), for centring it.
    int32_t MeasureText(std::u16string_view text);
    DxDraw::TextState& GetTextState() { return m_state; }

    // What a print does when its text would run past the view's last line: without a
    // handler the view scrolls up a line (the first line is lost); with one, the handler is
    // called first (to let the player read the full view) and the text goes on from the
    // top of the view, cleared, so that a message longer than the view shows part by part.
    void SetOverflowHandler(std::function<void()> handler) { m_overflow = std::move(handler); }

    // Whether a click wait was started and has not ended; the result of the last one.
    bool IsWaitingKey() const { return m_pWaitTask && !m_waitDone; }
    int32_t GetWaitResult() const { return m_waitResult; }
    // Frees the click wait's task and cursor; a wait that runs is abandoned.
    void EndWaitKey();
    // The cursor sprite while a click wait has one (for tests and layout).
    DxDraw::DxSprite* GetWaitCursor() const;

private:
    class CursorSprite;

    static int WaitTaskCallback(ActTask* task, int message, ActTask* other, void* data);
    void AddCursor(int32_t cursor);
    void StepWait();
    void FinishWait(int32_t result);
    // Draws one character; `next` is the stream after it, whose stops and closing
    // brackets the character takes along to the next line when they would not fit.
    void DrawUnit(char32_t ch, const ControlEntry* next);
    int32_t KeepWidth(char32_t ch, const ControlEntry* next);
    // Whether drawing `ch` now (its keep width set) would scroll the view.
    bool WouldScroll(char32_t ch);

    DxDraw::TextState m_state;
    int32_t m_waitMs = 0;
    int32_t m_waitSwitch = 0;
    CharCallback m_charCallback = nullptr;
    void* m_pUserData = nullptr;
    int32_t m_autoWait = 0;
    std::function<void()> m_overflow;

    // The click wait.
    ActTask* m_pWaitTask = nullptr;
    CursorSprite* m_pCursor = nullptr; // owned by the parent group
    std::array<DxDraw::SpriteCell, 4> m_cursorCells{};
    std::shared_ptr<IWaitSound> m_pSound;
    uint32_t m_waitStart = 0;
    uint32_t m_cellStart = 0;
    int32_t m_cellIndex = 0;
    bool m_timing = false;
    uint32_t m_timingBits = 0;
    bool m_waitDone = false;
    int32_t m_waitResult = 0;
    uint64_t m_waitSteps = 0;
};

} // namespace velmor::TextScript
