// The backlog: the message history shown over a dimmed screen, 25 lines at a time (fewer at
// a larger text size, whose lines are taller and shorter), with a
// face beside every voiced message that plays its voice again when clicked, and a scroll
// bar whose ends, thumb, the wheel and the cursor keys scroll it. Opened by the message
// window's first button while a page waits; everything is rebuilt at every opening.
#pragma once

#include "dxdraw/DxMessView2.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/DxSurfaceSprite32.h"
#include "lib/ComPtr.h"
#include "lib/WinTypes.h"
#include "script/core/MessageHistory.h"
#include "script/core/ScopedView.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class GameSession;
class IArchive;

// One face of the `system` › `backlog` table of "config.xml": the voices whose name
// begins with `letter` show cell `number` of "title/backlogface".
struct BacklogFace {
    char16_t letter = 0; // upper-cased
    int32_t number = 0;
    friend bool operator==(const BacklogFace&, const BacklogFace&) = default;
};

// Reads the face table from the Shift-JIS "config.xml" text `xml`. A document that does
// not parse, a missing `system/backlog`, or a `face` without its `chr` and `number` or
// with a number that is not one, is an engine error that names it.
std::vector<BacklogFace> ReadBacklogFaces(std::string_view xml);
// The cell of face `number` in "title/backlogface": 48 x 48, one beside the other.
RECT BacklogFaceCell(int32_t number);
// The cells the backlog takes from the system image: the scroll bar and its thumb.
std::vector<RECT> BacklogAtlasCells();

// The history cut into the lines the viewer shows.
struct BacklogLines {
    // The font's height, and so the lines' height, at the normal text size.
    static constexpr int32_t kFontHeight = 24;
    // How wide a line's text may be: from the view's left edge (x 124) to the scroll bar
    // (x 688), less the two pixels a glyph's bold and shadow reach past its width.
    static constexpr int32_t kTextWidth = 688 - 124 - 2;

    // A face beside a voiced entry, in the coordinates of the whole list (line i at y
    // lineHeight × i): the face's square and the voice it plays.
    struct Voice {
        RECT place;
        std::u16string name;
    };
    int32_t lineHeight = kFontHeight;
    std::vector<std::u16string> lines; // an empty line separates the entries
    std::vector<Voice> voices;
};

// The width a piece of text takes in the viewer's font, in pixels.
using BacklogMeasure = std::function<int32_t(std::u16string_view)>;

// Each entry's text in lines no wider than `width` as `measure` gives it (a character
// wider than a whole line gets one of its own), a line feed also ending one (and not
// shown), then an empty line; a stop or closing bracket never begins a line, the character
// before it going along. A voiced entry's face beside its first line.
BacklogLines BuildBacklogLines(const std::deque<MessageHistory::Entry>& entries, int32_t width,
                               int32_t lineHeight, const BacklogMeasure& measure);

// The thumb of the scroll bar: its top runs from kThumbTop (the first line) to
// kThumbBottom (the last page) as the first line shown runs from 0 to `last`.
struct BacklogThumb {
    static constexpr int32_t kThumbTop = 36;
    static constexpr int32_t kThumbBottom = 532;
    // The thumb's top for the first line `first` of 0 … `last` (`last` at least 1).
    static int32_t TopFor(int32_t first, int32_t last);
    // The first line for a thumb dragged to `top`, clamped to the bar.
    static int32_t FirstFor(int32_t top, int32_t last);
};

class Backlog {
public:
    // The lines shown at once at the normal text size; a larger size shows fewer.
    static constexpr int32_t kShownLines = 25;
    // The viewer's font height at the text size `percent` (see kTextSizes).
    static int32_t FontHeightFor(int32_t percent);

    explicit Backlog(GameSession& session);
    ~Backlog();
    Backlog(const Backlog&) = delete;
    Backlog& operator=(const Backlog&) = delete;

    // Shows the history until the player closes it. An abort that arrives meanwhile is
    // raised again once everything the viewer made is gone.
    void Run();

private:
    void Open();
    // The view's font at the size of the settings and the history cut for it again; the
    // list stays where it was as far as it still reaches.
    void Relayout();
    void Close();
    void Redraw();
    void DrawFaces();
    // A pass of the loop: the font and the redraw before its frame, the input after it
    // (false when the viewer closes).
    void Prepare();
    bool HandleInput();
    // Whether the face of `voice` is on the screen now.
    bool Shown(const BacklogLines::Voice& voice) const;
    // A left click at (x, y): the voice of the face there, or the voice stopped.
    void Click(int32_t x, int32_t y);
    void Drag();
    void Scroll(int32_t lines);
    void ReplayVoice(std::u16string_view name);
    void MoveThumb(int32_t top);
    int32_t LastFirst() const;
    int32_t ShownLines() const;

    GameSession& m_session;
    std::vector<BacklogFace> m_faces;
    ComPtr<DxDraw::DxSurface32> m_pFaces;
    BacklogLines m_lines;
    ScopedView<DxDraw::DxSurfaceSprite32> m_dim;
    ScopedView<TextScript::DxMessView2> m_view;
    ScopedView<DxDraw::DxSprite> m_bar;
    ScopedView<DxDraw::DxSprite> m_thumb;
    RECT m_thumbRect{};
    int32_t m_first = 0;
    bool m_redraw = true;
    bool m_dragging = false;
    int32_t m_grab = 0;
    bool m_fontChanged = false;
};

// The viewer of the session's message history; returns when the player closes it.
void ShowBacklog(GameSession& session);

} // namespace velmor
