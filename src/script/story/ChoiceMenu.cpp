/*
 * Turns a run of choice nodes into an on-screen menu and returns the script node where the story
 * continues. RunChoiceMenu collects the nodes with MenuNodes, puts the player names into each
 * node's text, lays the texts out with Layout and hands them to Choose. Choose adds a panel sprite
 * and a text view to the window layer and steps frames until a click or Enter picks an item. The
 * chosen index selects the node whose label the run jumps to, unless a debug jump is pending.
 * MenuNodes and Layout keep the nodes' order and both stop at kMaxItems, so item i belongs to
 * nodes[i].
 */
#include "script/story/ChoiceMenu.h"

#include "act/Wait.h"
#include "dxdraw/DxMessView2.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/HoverTracker.h"
#include "dxdraw/TextState.h"
#include "lib/ScopeExit.h"
#include "lib/Text.h"
#include "misc/Error.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "script/core/GameSession.h"
#include "script/core/ScopedView.h"
#include "script/core/ScriptTrace.h"
#include "script/core/SystemImage.h"
#include "script/story/ChoiceScope.h"
#include "script/story/CommandKinds.h"
#include "script/story/GameScreen.h"
#include "script/story/MessageWindow.h"
#include "script/story/NoticeBox.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptStateGroup.h"

#include <algorithm>
#include <array>
#include <memory>

namespace velmor {

namespace {

using TextScript::ScriptStateNode;
namespace blend = DxDraw::blend;

constexpr int32_t kPixelsPerUnit = 16;
// A short item is hit across the middle of the panel; a text this wide or wider across
// itself.
constexpr int32_t kHitLeft = 192;
constexpr int32_t kHitRight = 608;
constexpr int32_t kWideText = kHitRight - kHitLeft;
// Hit rectangles are in screen coordinates, so their rows are measured from the panel's top rather
// than from the view's.
constexpr int32_t kHitTop = ChoiceMenu::kPanelY;
constexpr int32_t kHitHeight = 40;
// The panels for one, two and three items: the same width, a row more each.
constexpr std::array<RECT, ChoiceMenu::kMaxItems> kPanelCells{
    RECT{72, 240, 656, 280}, RECT{72, 240, 656, 322}, RECT{72, 240, 656, 364}};

// `text` cut to the characters that fit in `pixels`, a surrogate pair kept whole.
std::u16string CutToWidth(std::u16string_view text, int32_t pixels) {
    // end moves only after a character still fits, so it always lies on a code point boundary; for
    // the view's 720 pixels that is 45 one-unit characters, or 22 two-unit ones (22 × 32 = 704,
    // and a 23rd would reach 736).
    int32_t width = 0;
    size_t end = 0;
    for (size_t i = 0; i < text.size();) {
        const char32_t c = NextCodePoint(text, i);
        // Code points below 0x80 and from 0xFF61 to 0xFF9F count one unit, all others two.
        width += kPixelsPerUnit * (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F) ? 1 : 2);
        // The first character that overflows ends the cut, so nothing after it is kept even where
        // narrower characters would still fit.
        if (width > pixels) {
            break;
        }
        end = i;
    }
    return std::u16string(text.substr(0, end));
}

// Prints `text` as it is (a # in a player's name stays a #) at (x, y) in `rgb`.
void PrintAt(TextScript::DxMessView2& view, std::u16string_view text, int32_t x, int32_t y,
             uint32_t rgb) {
    std::vector<TextScript::ControlEntry> stream;
    // One entry per UTF-16 unit plus the end marker; handing kChar entries straight to Print keeps
    // any character from being read as a control sequence.
    stream.reserve(text.size() + 1);
    for (char16_t unit : text) {
        stream.push_back(TextScript::ControlEntry{TextScript::control::kChar, unit});
    }
    stream.push_back(TextScript::ControlEntry{TextScript::control::kEnd, 0});
    view.SetCursor(x, y);
    view.Print(stream.data(), rgb, 0);
}

// Clears item `item`'s area of the view and prints it in `rgb`.
void PrintItem(TextScript::DxMessView2& view, const ChoiceMenu::Item& item, uint32_t rgb) {
    // Only this item's strip is cleared, from x to x + width and one font height tall, so the
    // other rows need not be reprinted.
    RECT area{item.x, item.y, item.x + item.width, item.y + ChoiceMenu::kFontHeight};
    view.Fill(&area, 0, 0);
    PrintAt(view, item.text, item.x, item.y, rgb);
}

DxDraw::DxSprite* AddPanel(const GameSession& session, DxDraw::DxDrawGroup& layer, size_t count) {
    // count must be 1 to kMaxItems; unlike PanelCell, this index is not clamped.
    const RECT& c = kPanelCells[count - 1];
    DxDraw::SpriteCell cell = AtlasCell(c.left, c.top, c.right, c.bottom);
    auto panel = std::make_unique<DxDraw::DxSprite>(session.systemImage, &cell,
                                                    blend::kSourceAlpha | blend::kOpacity);
    panel->Params().level = ChoiceMenu::kPanelLevel;
    panel->SetPosition(ChoiceMenu::kPanelX, ChoiceMenu::kPanelY);
    return layer.AddChild(std::move(panel));
}

TextScript::DxMessView2* AddView(DxDraw::DxDrawGroup& layer) {
    auto view =
        std::make_unique<TextScript::DxMessView2>(ChoiceMenu::kViewWidth, ChoiceMenu::kViewHeight);
    view->SetFont(ChoiceMenu::kFontHeight, 0, GetSettings().fontName.c_str());
    view->SetTextFlags(view->GetTextFlags() | DxDraw::text::kAntialias);
    view->SetPosition(ChoiceMenu::kViewX, ChoiceMenu::kViewY);
    return layer.AddChild(std::move(view));
}

// The items printed afresh, the one under the mouse lit.
void PrintAll(TextScript::DxMessView2& view, const std::vector<ChoiceMenu::Item>& items,
              int32_t lit) {
    // The whole view is cleared first, so no pixels of an earlier print stay under the new text.
    view.Clear(0);
    for (size_t i = 0; i < items.size(); ++i) {
        PrintAt(view, items[i].text, items[i].x, items[i].y,
                int32_t(i) == lit ? ChoiceMenu::kLitColour : ChoiceMenu::kIdleColour);
    }
}

} // namespace

int32_t KeyStep(uint32_t pressed) {
    // When both directions are pressed in the same frame, down or right wins.
    return (pressed & (kDownBit | kRightBit)) ? 1 : (pressed & (kUpBit | kLeftBit)) ? -1 : 0;
}

int32_t NextItem(int32_t lit, int32_t step, int32_t count) {
    if (count <= 0) {
        return -1;
    }
    // With nothing lit, a step forward lights the first item and a step back the last.
    if (lit < 0) {
        return step > 0 ? 0 : count - 1;
    }
    // Adding count keeps the dividend non-negative, since % on a negative int is negative: lit 0,
    // step -1, count 3 gives (0 - 1 + 3) % 3 = 2, and lit 2, step +1 gives 0.
    return (lit + step + count) % count;
}

int32_t ChoiceTextWidth(std::u16string_view text) {
    return kPixelsPerUnit * DisplayWidth(text);
}

RECT ChoiceMenu::PanelCell(int count) {
    // Counts outside 1 to kMaxItems are clamped: 0 gives the one-item cell, 5 the three-item cell.
    return kPanelCells[size_t(std::clamp(count, 1, kMaxItems) - 1)];
}

std::vector<ChoiceMenu::Item> ChoiceMenu::Layout(const std::vector<std::u16string>& texts) {
    std::vector<Item> items;
    for (size_t i = 0; i < texts.size() && i < size_t(kMaxItems); ++i) {
        Item item;
        item.text = CutToWidth(texts[i], kViewWidth);
        item.width = ChoiceTextWidth(item.text);
        // Centred in the view: a 320-pixel text gives x = (720 - 320) / 2 = 200; rows 0, 1 and 2
        // get y 0, 42 and 84.
        item.x = (kViewWidth - item.width) / 2;
        item.y = kRowHeight * int32_t(i);
        const int32_t top = item.y + kHitTop;
        // Example: row 1 gives top = 42 + 148 = 190. A 320-pixel text is hit in {192, 190, 608,
        // 230}, while a 448-pixel text at x 136 is hit in {176, 190, 624, 230}, because kViewX
        // moves it into screen coordinates.
        item.hit = item.width < kWideText
                       ? RECT{kHitLeft, top, kHitRight, top + kHitHeight}
                       : RECT{item.x + kViewX, top, item.x + kViewX + item.width, top + kHitHeight};
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<ScriptStateNode*> ChoiceMenu::MenuNodes(ScriptStateNode* first) {
    std::vector<ScriptStateNode*> nodes;
    // The run ends at the first node of another kind, at the end of the list, or after kMaxItems
    // nodes; a first node that is not a choice gives an empty vector.
    for (ScriptStateNode* n = first;
         n && n->Kind() == kind::kChoice && nodes.size() < size_t(kMaxItems); n = n->Next()) {
        nodes.push_back(n);
    }
    return nodes;
}

int ChoiceMenu::Choose(GameSession& session, DxDraw::DxDrawGroup& layer,
                       const std::vector<Item>& items) {
    // With no items nothing is drawn; otherwise the loop returns only an index into items.
    if (items.empty()) {
        return -1;
    }
    GameRecords& records = session.records;
    ScopedView<DxDraw::DxSprite> panel(AddPanel(session, layer, items.size()));
    ScopedView<TextScript::DxMessView2> view(AddView(layer));
    // The hit rectangles are copied into one contiguous array because the tracker takes a pointer
    // and a count.
    std::vector<RECT> hits;
    for (const Item& item : items) {
        hits.push_back(item.hit);
    }
    HoverTracker hover;
    // -1: nothing is lit until the mouse or a key lights an item.
    PrintAll(*view.Get(), items, -1);
    // A font changed in the settings is taken here and handed on to the message window
    // when the menu closes, so that the window's text changes too.
    bool fontSeen = false;
    ScopeExit handOn([&] {
        if (fontSeen) {
            records.settingsChanged |= GameRecords::kFontChanged;
        }
    });
    const InputState& input = GetInputState();
    for (;;) {
        // One frame per pass, so the pressed bits read below belong to this frame.
        WaitFrames(1, 0);
        if (records.settingsChanged & GameRecords::kFontChanged) {
            // The bit is cleared at once so the view changes its font only once per change;
            // fontSeen lets handOn set the bit again when the menu is left.
            records.settingsChanged &= ~GameRecords::kFontChanged;
            fontSeen = true;
            view->SetFont(kFontHeight, 0, GetSettings().fontName.c_str());
            // Every row is reprinted, with the current light, under the new font.
            PrintAll(*view.Get(), items, hover.selection);
        }
        hover.Track(hits.data(), int32_t(hits.size()), input.mouseX, input.mouseY, nullptr);
        // The cursor keys light the next or previous item, as the other menus do; the
        // mouse takes the light back when it moves onto an item.
        if (const int32_t step = KeyStep(input.pressed); step != 0) {
            // This runs after Track, so a key press overrides the mouse's result for this frame;
            // changed is set here so the repaint below serves keys and mouse alike.
            hover.previous = hover.selection;
            hover.selection = NextItem(hover.selection, step, int32_t(items.size()));
            hover.changed = hover.previous != hover.selection;
        }
        if (hover.changed) {
            // Only the two affected rows are redrawn: the old light goes back to white and the new
            // one turns red, and the newly lit text is also passed to session.outlets.
            if (hover.previous >= 0) {
                PrintItem(*view.Get(), items[size_t(hover.previous)], kIdleColour);
            }
            if (hover.selection >= 0) {
                PrintItem(*view.Get(), items[size_t(hover.selection)], kLitColour);
                session.outlets.Say(items[size_t(hover.selection)].text);
            }
        }
        // A click chooses the item under the mouse, Enter the lit one.
        if (hover.hit >= 0 && (input.pressed & kLeftButtonBit)) {
            return hover.hit;
        }
        if (hover.selection >= 0 && (input.pressed & kConfirmBit)) {
            return hover.selection;
        }
    }
}

ScriptStateNode* RunChoiceMenu(GameSession& session, ScriptStateNode& first) {
    GameScreen* screen = session.screen;
    if (!screen) {
        // Without a screen only this node is skipped.
        return first.Next();
    }
    const std::vector<ScriptStateNode*> nodes = ChoiceMenu::MenuNodes(&first);
    int chosen = 0;
    {
        // The scope ends with this block, so the menus are closed again before the label is looked
        // up or a jump is taken.
        ChoiceScope scope(session);
        // The window is shown and pending screen changes are flushed before the menu is added to
        // the window layer.
        screen->Window().ShowNow();
        screen->FlushScreenChange();
        const GameRecords& records = session.records;
        std::vector<std::u16string> texts;
        for (ScriptStateNode* node : nodes) {
            // Arg(1) is the shown text, with both player names put in; Arg(0), used below, is the
            // label.
            texts.push_back(SubstituteNames(node->Arg(1), records.names[0], records.names[1]));
        }
        const std::vector<ChoiceMenu::Item> items = ChoiceMenu::Layout(texts);
        std::string traced;
        for (const ChoiceMenu::Item& item : items) {
            // The items are joined by single spaces into one trace line, each of them quoted.
            traced += (traced.empty() ? "" : " ") + Quoted(item.text);
        }
        TraceEvent("choice", traced);
        chosen = ChoiceMenu::Choose(session, screen->Layer(GameScreen::kWindowLayer), items);
        session.outlets.Hush();
        // Traced one-based: index 0 is traced as 1.
        TraceEvent("chose", std::to_string(chosen + 1));
    }
    ScriptStateNode& node = *nodes[size_t(chosen)];
    TextScript::ScriptStateGroup& group = *first.Group();
    // A pending debug jump wins over the chosen label; a missing debug label is reported on the
    // chosen node's line.
    if (ScriptStateNode* jump = ChoiceScope::TakeDebugJump(session, group, node.Line())) {
        return jump;
    }
    ScriptStateNode* target = nullptr;
    try {
        target = TextScript::FindLabel(group, node.Arg(0));
    } catch (TextScript::ScriptError2& e) {
        e.SetLine(node.Line());
        throw;
    }
    if (!target) {
        RaiseScriptError(node.Line(), u"ラベルが見つかりません。[%s]", node.Arg(0));
    }
    return target;
}

} // namespace velmor
