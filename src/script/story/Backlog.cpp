/*
 * Runs the backlog viewer over the session's message history. Open loads the face table and face
 * picture and adds the dim surface, text view and scroll bar to the root group. Relayout then cuts
 * the history into lines at the current font and places the thumb. Run repeats Prepare, one frame
 * and HandleInput until the player cancels, and Close undoes Open even when an exception leaves
 * the loop. m_first, the index of the first line on screen, is the state that scrolling, dragging
 * and drawing share; any change to it sets m_redraw so the next Prepare redraws.
 */
#include "script/story/Backlog.h"

#include "act/Wait.h"
#include "dxdraw/BlendParams.h"
#include "dxdraw/DxDrawView.h"
#include "dxdraw/PictureLoader.h"
#include "dxdraw/TextState.h"
#include "lib/Format.h"
#include "lib/ScopeExit.h"
#include "lib/Text.h"
#include "misc/Debug.h"
#include "misc/Error.h"
#include "misc/InputDevice.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "platform/Platform.h"
#include "script/core/ConfigFile.h"
#include "script/core/GameSession.h"
#include "script/core/ScriptTrace.h"
#include "script/core/SoundCues.h"
#include "script/core/SystemImage.h"
#include "script/story/NoticeBox.h"
#include "xml/XmlNode.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace velmor {

namespace {

namespace blend = DxDraw::blend;
namespace change = DxDraw::change;

constexpr std::u16string_view kSource = u"script/scr_gui";
constexpr std::u16string_view kPath = u"system/backlog";
constexpr std::u16string_view kFacePath = u"system/backlog/face";
// The lines of the viewer's errors, in the engine's own numbering.
constexpr int32_t kLineConfigMissing = 3190;
constexpr int32_t kLineUnparsable = 3194;
constexpr int32_t kLineElementMissing = 3199;
constexpr int32_t kLineAttribute = 3204;
constexpr int kLineFaceMissing = 3277;
// A face number beyond this would lie past any picture (a cell past the picture's edge
// draws nothing, as every blit keeps to its source).
constexpr int64_t kLargestFace = 32767 / 48;

constexpr int32_t kScreenWidth = 800;
constexpr int32_t kScreenHeight = 600;
constexpr int16_t kDimLevel = 192;
constexpr uint32_t kOpaque = 255;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kFaceSize = 48;
constexpr int32_t kFaceLeft = 24;
// The text view.
constexpr POINT kViewPlace{124, 0};
constexpr int32_t kViewWidth = 576;
// The scroll bar, its thumb and its two ends on the screen, and their atlas cells.
constexpr RECT kBarCell{0, 240, 32, 808};
constexpr POINT kBarPlace{688, 16};
constexpr RECT kThumbCell{32, 240, 56, 272};
constexpr int32_t kThumbX = 692;
constexpr RECT kUpArea{688, 16, 720, 36};
constexpr RECT kDownArea{688, 564, 720, 584};

// Half-open: the right and bottom edges are outside, so kUpArea takes x 688 to 719 and y 16 to 35.
bool Inside(const RECT& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Being noreturn, it lets Attribute and FaceNumber go on as if the check passed.
[[noreturn]] void BadAttribute(std::u16string_view name, std::u16string_view how) {
    RaiseError(kSource, kLineAttribute, ExceptionHandleT::kError, nullptr,
               u"config.xml: attribute '%s' of '%s' is %s", name, kFacePath, how);
}

// The reference points into the node's attribute, so it lives only as long as the parsed tree;
// ReadBacklogFaces uses it while its root is alive.
const std::u16string& Attribute(const XML::XmlNode& face, std::u16string_view name) {
    const XML::XmlAttribute* attribute = face.FindAttribute(name);
    if (!attribute) {
        BadAttribute(name, u"missing");
    }
    return attribute->second;
}

// A face number: decimal digits with spaces around, within the pictures' reach.
int32_t FaceNumber(std::u16string_view text) {
    auto space = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    int64_t n = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9' || (n = n * 10 + (c - u'0')) > kLargestFace) {
            BadAttribute(u"number", u"malformed");
        }
    }
    // An empty or all-space text skips the digit loop, leaving n at 0, so it is caught here
    // instead.
    if (text.empty()) {
        BadAttribute(u"number", u"malformed");
    }
    return int32_t(n);
}

std::vector<BacklogFace> LoadFaces(IArchive* scriptArchive) {
    return ReadBacklogFaces(LoadConfigText(scriptArchive, kLineConfigMissing));
}

DxDraw::SpriteCell CellOf(const RECT& r) {
    return AtlasCell(r.left, r.top, r.right, r.bottom);
}

// Takes the font-changed bit of `records` while the viewer is open and gives it back when
// it closes, so that the message window takes up the new font too.
bool TakeFontChange(GameRecords& records) {
    uint32_t& bits = records.settingsChanged;
    if (!(bits & GameRecords::kFontChanged)) {
        return false;
    }
    bits &= ~GameRecords::kFontChanged;
    return true;
}

} // namespace

// Cells sit side by side on one row: number 2 gives {96, 0, 144, 48}.
RECT BacklogFaceCell(int32_t number) {
    return RECT{kFaceSize * number, 0, kFaceSize * (number + 1), kFaceSize};
}

std::vector<RECT> BacklogAtlasCells() {
    return {kBarCell, kThumbCell};
}

std::vector<BacklogFace> ReadBacklogFaces(std::string_view xml) {
    XML::XmlTree root = ParseConfig(xml, kLineUnparsable);
    const XML::XmlNode* system = root->FindChild(u"system");
    // `backlog` is looked up only under an element `system`; anything else counts as missing.
    const XML::XmlNode* backlog =
        system && system->kind == XML::XmlNode::kElement ? system->FindChild(u"backlog") : nullptr;
    if (!backlog || backlog->kind != XML::XmlNode::kElement) {
        RaiseError(kSource, kLineElementMissing, ExceptionHandleT::kError, nullptr,
                   u"config.xml: element '%s' is missing", kPath);
    }
    std::vector<BacklogFace> faces;
    for (const XML::XmlNode* face : backlog->FindChildren(u"face")) {
        if (face->kind != XML::XmlNode::kElement) {
            continue;
        }
        const std::u16string& chr = Attribute(*face, u"chr");
        if (chr.empty()) {
            BadAttribute(u"chr", u"empty");
        }
        // Only the first unit of `chr` is kept. With duplicate letters, the first face listed
        // wins, because DrawFaces takes the first match.
        faces.push_back(BacklogFace{AsciiUpper(chr[0]), FaceNumber(Attribute(*face, u"number"))});
    }
    return faces;
}

namespace {

// The units of `text` that fill one line: as many whole characters as fit in `width` (at
// least one), or up to a line feed, which the line then takes with it, as the message
// window's view takes it: a feed takes no room on a line. A line cut before a stop ends
// before the character that precedes the stop (and its stops go along with it).
struct Line {
    size_t length = 0;
    bool feed = false;
};
// Code points are measured one at a time until the next would pass `width`, but a line always
// keeps its first character. A feed ends the line before itself. When the rest fits, the line runs
// to the text's end.
Line NextLine(std::u16string_view text, int32_t width, const BacklogMeasure& measure) {
    int32_t used = 0;
    std::vector<size_t> starts; // where each character of the line begins
    size_t end = 0;
    while (end < text.size()) {
        if (text[end] == u'\n') {
            return {end, true};
        }
        size_t next = end;
        // NextCodePoint moves its index past one code point; that is why copies (`next`, `at`) are
        // passed to it.
        NextCodePoint(text, next);
        used += measure(text.substr(end, next - end));
        if (used > width && !starts.empty()) {
            break;
        }
        starts.push_back(end);
        end = next;
    }
    if (end == text.size()) {
        return {end, false};
    }
    // The line ends before the last character of it that a stop does not begin the next
    // line with; with none (a line of stops only), where the width ends.
    auto begin = [&](size_t k) { return k < starts.size() ? starts[k] : end; };
    // The cuts are tried from the right. With starts {0,1,2}, end 3 and a stop at 3, cut 3 fails
    // and cut 2 succeeds, giving length 2, so character 2 moves down with the stop. Because cut
    // stays at least 1, a line is never empty and the caller's loop always advances.
    for (size_t cut = starts.size(); cut >= 1; --cut) {
        size_t at = begin(cut);
        if (!TextScript::MayNotBeginALine(NextCodePoint(text, at))) {
            return {begin(cut), false};
        }
    }
    return {end, false};
}

} // namespace

BacklogLines BuildBacklogLines(const std::deque<MessageHistory::Entry>& entries, int32_t width,
                               int32_t lineHeight, const BacklogMeasure& measure) {
    BacklogLines out;
    out.lineHeight = lineHeight;
    for (const MessageHistory::Entry& entry : entries) {
        if (!entry.voice.empty()) {
            // The face sits beside the entry's first line: with lineHeight 24 and 10 lines before
            // it, top is 240 and the face square is {24, 240, 72, 288}.
            const int32_t top = lineHeight * int32_t(out.lines.size());
            out.voices.push_back(
                {RECT{kFaceLeft, top, kFaceLeft + kFaceSize, top + kFaceSize}, entry.voice});
        }
        std::u16string_view text = entry.text;
        while (!text.empty()) {
            const Line line = NextLine(text, width, measure);
            out.lines.emplace_back(text.substr(0, line.length));
            text.remove_prefix(line.length + (line.feed ? 1 : 0));
        }
        // The blank line closes every entry, even one with empty text.
        out.lines.emplace_back();
    }
    return out;
}

// The thumb's top is linear over the 496-pixel span: first 10 of last 20 gives 10/20 × 496 + 36 =
// 284. max(last, 1) keeps last 0, where everything fits, from dividing by zero; the top is then
// 36.
int32_t BacklogThumb::TopFor(int32_t first, int32_t last) {
    const double span = kThumbBottom - kThumbTop;
    return int32_t(double(first) / double(std::max(last, 1)) * span + kThumbTop);
}

// This is the inverse of TopFor, truncated: top 284 with last 20 gives 248/496 × 20 = 10.
int32_t BacklogThumb::FirstFor(int32_t top, int32_t last) {
    const double span = kThumbBottom - kThumbTop;
    const int32_t clamped = std::clamp(top, kThumbTop, kThumbBottom);
    return int32_t(double(clamped - kThumbTop) / span * double(last));
}

Backlog::Backlog(GameSession& session) : m_session(session) {}

Backlog::~Backlog() = default;

int32_t Backlog::FontHeightFor(int32_t percent) {
    // The result is truncated by integer division, so each text size maps to a whole pixel height.
    return BacklogLines::kFontHeight * TextSizeFor(percent) / 100;
}

int32_t Backlog::ShownLines() const {
    // At the normal height of 24 this gives 600 / 24 = 25 lines; a taller font gives fewer.
    return kScreenHeight / m_lines.lineHeight;
}

// This is the largest first line that still fills the screen: 40 lines with 25 shown gives 15, and
// it is 0 when everything fits.
int32_t Backlog::LastFirst() const {
    return std::max<int32_t>(0, int32_t(m_lines.lines.size()) - ShownLines());
}

void Backlog::Open() {
    IArchive* pictures = m_session.hooks.scriptArchive;
    m_faces = LoadFaces(pictures);
    m_pFaces = DxDraw::LoadPicture(pictures, u"title/backlogface", 0);
    DxDraw::DxDrawGroup& root = *m_session.hooks.root;

    m_dim.Reset(
        root.AddChild(std::make_unique<DxDraw::DxSurfaceSprite32>(kScreenWidth, kScreenHeight)));
    // Faces are later blitted onto this same surface, which is why Redraw fills it again before
    // drawing them.
    m_dim->Fill(nullptr, kBlack, kOpaque);
    m_dim->Params().flags = blend::kOpacity;
    m_dim->Params().level = kDimLevel;

    auto view = std::make_unique<TextScript::DxMessView2>(kViewWidth, kScreenHeight);
    view->SetTextFlags(view->GetTextFlags() | DxDraw::text::kAntialias |
                       DxDraw::text::kProportional);
    view->SetPosition(kViewPlace.x, kViewPlace.y);
    m_view.Reset(root.AddChild(std::move(view)));

    const ComPtr<DxDraw::DxSurface32>& atlas = m_session.systemImage;
    const DxDraw::SpriteCell bar = CellOf(kBarCell);
    m_bar.Reset(
        root.AddChild(std::make_unique<DxDraw::DxSprite>(atlas, &bar, blend::kSourceAlpha)));
    m_bar->SetPosition(kBarPlace.x, kBarPlace.y);
    // Relayout clamps this to LastFirst, so the viewer opens on the newest page.
    m_first = INT32_MAX; // the newest lines
    Relayout();
}

void Backlog::Relayout() {
    TextScript::DxMessView2& view = *m_view.Get();
    const int32_t height = FontHeightFor(GetSettings().textSize);
    view.SetFont(height, 0, GetSettings().fontName.c_str());
    m_lines =
        BuildBacklogLines(m_session.records.history.Entries(), BacklogLines::kTextWidth, height,
                          [&view](std::u16string_view text) { return view.MeasureText(text); });
    const int32_t last = LastFirst();
    // When the lines shrink, for example after a font change, this keeps m_first within the new
    // range.
    m_first = std::min(m_first, last);
    // The thumb exists only while there is something to scroll, and goes away once everything
    // fits.
    if (last > 0 && !m_thumb.Get()) {
        const DxDraw::SpriteCell thumb = CellOf(kThumbCell);
        m_thumb.Reset(m_session.hooks.root->AddChild(
            std::make_unique<DxDraw::DxSprite>(m_session.systemImage, &thumb)));
    } else if (last == 0) {
        m_thumb.Reset();
    }
    MoveThumb(BacklogThumb::TopFor(m_first, last));
    m_redraw = true;
}

void Backlog::MoveThumb(int32_t top) {
    // m_thumbRect is kept even without a thumb sprite; HandleInput tests m_thumb before using it.
    m_thumbRect = RECT{kThumbX, top, kThumbX + (kThumbCell.right - kThumbCell.left),
                       top + (kThumbCell.bottom - kThumbCell.top)};
    if (m_thumb.Get()) {
        m_thumb->SetPosition(kThumbX, top);
    }
}

void Backlog::Redraw() {
    TextScript::DxMessView2& view = *m_view.Get();
    view.Clear(0);
    // This refill erases the faces of the previous position before DrawFaces blits the current
    // ones.
    m_dim->Fill(nullptr, kBlack, kOpaque);
    // The end is capped at the line count, so the last page may show fewer than ShownLines lines.
    const size_t end = std::min(m_lines.lines.size(), size_t(m_first + ShownLines()));
    for (size_t i = size_t(m_first); i < end; ++i) {
        view.SetCursor(0, m_lines.lineHeight * int32_t(i - size_t(m_first)));
        view.PrintText(m_lines.lines[i], kWhite, 0);
    }
    DrawFaces();
    m_dim->Invalidate(change::kContent | change::kShown);
    view.Invalidate(change::kContent | change::kShown);
    TraceEvent("backlog", Format8("%d %d", int(m_lines.lines.size()), int(m_first)));
}

void Backlog::DrawFaces() {
    // This offset turns list coordinates into screen y; Shown and Click apply the same shift.
    const int32_t offset = m_lines.lineHeight * m_first;
    for (const BacklogLines::Voice& voice : m_lines.voices) {
        if (!Shown(voice)) {
            continue;
        }
        // A voice's name is never empty here, because BuildBacklogLines adds a voice only when it
        // has one.
        const char16_t letter = AsciiUpper(voice.name[0]);
        auto face = std::find_if(m_faces.begin(), m_faces.end(),
                                 [&](const BacklogFace& f) { return f.letter == letter; });
        // A letter missing from the table raises an assertion, and that face is skipped.
        if (face == m_faces.end()) {
            Assert("BackLog", "script/scr_gui", kLineFaceMissing, "ボイス番号が規定外です");
            continue;
        }
        const RECT cell = BacklogFaceCell(face->number);
        DxDraw::BlendParams params;
        params.flags = blend::kSourceAlpha;
        m_dim->Blt(voice.place.left, voice.place.top - offset, m_pFaces.Get(), &cell, nullptr,
                   &params);
    }
}

void Backlog::Drag() {
    const InputState& input = GetInputState();
    // Releasing the button ends the drag, and HandleInput then stops calling Drag.
    if (!(input.held & kLeftButtonBit)) {
        m_dragging = false;
        return;
    }
    // m_grab keeps the grip point inside the thumb, so the thumb does not jump to the cursor. The
    // thumb follows the mouse in whole pixels, while m_first follows through FirstFor.
    const int32_t top =
        std::clamp(input.mouseY - m_grab, BacklogThumb::kThumbTop, BacklogThumb::kThumbBottom);
    const int32_t first = BacklogThumb::FirstFor(top, LastFirst());
    if (first != m_first) {
        m_first = first;
        m_redraw = true;
    }
    MoveThumb(top);
}

void Backlog::Scroll(int32_t lines) {
    const int32_t first = m_first + lines;
    // A scroll past either end is ignored: with 40 lines and m_first at 15, +1 gives 16 + 25 = 41
    // > 40. When every line fits, each scroll is refused.
    if (first < 0 || first + ShownLines() > int32_t(m_lines.lines.size())) {
        return;
    }
    m_first = first;
    MoveThumb(BacklogThumb::TopFor(m_first, LastFirst()));
    m_redraw = true;
}

void Backlog::ReplayVoice(std::u16string_view name) {
    // With voices off, a click only stops whatever voice is playing; during skipping, or while a
    // skip key is held, it does nothing.
    if (!GetSettings().enableVoice) {
        StopVoice();
        return;
    }
    if (m_session.play.skip != 0 || (GetInputState().held & kSkipBits)) {
        return;
    }
    SoundCues& sounds = m_session.sounds;
    if (IsChannelSounding(kVoiceChannel) && sounds.Current(kVoiceChannel).Holds(name)) {
        return; // the voice that plays goes on
    }
    sounds.PlayMusicOrVoice(kVoiceChannel, name, false);
}

void Backlog::Prepare() {
    if (TakeFontChange(m_session.records)) {
        Relayout();
        m_fontChanged = true;
    }
    if (m_redraw) {
        m_redraw = false;
        Redraw();
    }
}

bool Backlog::Shown(const BacklogLines::Voice& voice) const {
    const int32_t offset = m_lines.lineHeight * m_first;
    // A face counts as on screen when its top lies in [offset, offset + 600 − lineHeight): with
    // lineHeight 24 and m_first 10, that is [240, 816).
    return voice.place.top >= offset &&
           voice.place.top < offset + kScreenHeight - m_lines.lineHeight;
}

void Backlog::Click(int32_t x, int32_t y) {
    const int32_t offset = m_lines.lineHeight * m_first;
    for (const BacklogLines::Voice& voice : m_lines.voices) {
        const RECT& r = voice.place;
        if (Shown(voice) &&
            Inside(RECT{r.left, r.top - offset, r.right, r.bottom - offset}, x, y)) {
            ReplayVoice(voice.name);
            return;
        }
    }
    // A click that hits no face, including one on the scroll bar, stops the voice.
    StopVoice();
}

bool Backlog::HandleInput() {
    const InputState& input = GetInputState();
    if (m_dragging) {
        Drag();
    } else if (m_thumb.Get() && (input.repeated & kLeftButtonBit) &&
               Inside(m_thumbRect, input.mouseX, input.mouseY)) {
        m_dragging = true;
        m_grab = input.mouseY - m_thumbRect.top;
    }
    if (input.pressed & kLeftButtonBit) {
        Click(input.mouseX, input.mouseY);
    }
    const bool leftRepeat = (input.repeated & kLeftButtonBit) != 0;
    // When keys, wheel or arrows ask both ways in one frame, up wins.
    if ((input.repeated & kUpBit) || (leftRepeat && Inside(kUpArea, input.mouseX, input.mouseY)) ||
        input.wheel > 0) {
        Scroll(-1);
    } else if ((input.repeated & kDownBit) ||
               (leftRepeat && Inside(kDownArea, input.mouseX, input.mouseY)) || input.wheel < 0) {
        Scroll(1);
    }
    const bool cancel = (input.pressed & (kRightButtonBit | kCancelBit)) != 0 ||
                        GetInputDevice().IsPressed(key::kInsert);
    return !cancel;
}

void Backlog::Close() {
    // The views are released here, so a Run that ends by an exception removes them too.
    m_thumb.Reset();
    m_bar.Reset();
    m_view.Reset();
    m_dim.Reset();
    StopVoice();
    if (m_fontChanged) {
        // The taken font-change bit is given back, so the message window still sees the new font.
        m_session.records.settingsChanged |= GameRecords::kFontChanged;
        m_fontChanged = false;
    }
}

void Backlog::Run() {
    // Without a root group there is nothing to draw on, so the viewer does not open.
    if (!m_session.hooks.root) {
        return;
    }
    {
        // Close runs however the loop is left, including when a wait raises an exception.
        ScopeExit close([this] { Close(); });
        Open();
        do {
            Prepare();
            WaitFrames(1, 0);
        } while (HandleInput());
    }
    // One more frame passes with the viewer's sprites gone before returning to the caller.
    WaitFrames(1, 0);
}

void ShowBacklog(GameSession& session) {
    Backlog viewer(session);
    viewer.Run();
}

} // namespace velmor
