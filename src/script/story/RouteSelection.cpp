/*
 * Runs the route selection of a story: the scene fades to black and is hidden, a "ターン" banner
 * fades in and out, and then two to four route buttons shown over a background wait for a click or
 * Enter. RunRouteSelection keeps that order inside a ChoiceScope; on leaving the block,
 * ReturnToScene refills the committed screen black and shows it again before the chosen button's
 * result goes to Judge. Which buttons show depends on four script variables: a nonzero value
 * merges a pair into one wider button. Each button loads its normal and lit pictures once, and its
 * sprite swaps between them as the mouse or the keys move the selection.
 */
#include "script/story/RouteSelection.h"

#include "act/Wait.h"
#include "dxdraw/DxMessView2.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/HoverTracker.h"
#include "dxdraw/PictureLoader.h"
#include "dxdraw/TextState.h"
#include "lib/Format.h"
#include "lib/ScopeExit.h"
#include "misc/Error.h"
#include "misc/InputState.h"
#include "misc/Settings.h"
#include "script/core/GameSession.h"
#include "script/core/ScopedView.h"
#include "script/core/ScriptTrace.h"
#include "script/story/ChoiceMenu.h"
#include "script/story/ChoiceScope.h"
#include "script/story/GameScreen.h"
#include "script/story/MessageWindow.h"
#include "textscript/JumpTables.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/ScriptStateNode.h"
#include "textscript/VariableStore.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace velmor {

namespace {

using TextScript::ScriptStateNode;
namespace blend = DxDraw::blend;
namespace change = DxDraw::change;

// The fully shown level the banner fades up to and back from.
constexpr int16_t kLevelTop = 255;
// Passed to WaitTime so that a click or skip may cut the banner's pauses short.
constexpr int kHoldBits = kWaitClick | kWaitSkip;
// Used only to centre the caption horizontally.
constexpr int32_t kScreenWidth = 800;

// The six buttons and the judge table number each one stands for.
constexpr std::u16string_view kBackground = u"select/selbg";
constexpr std::u16string_view kBanner = u"turnbg";
// Each button holds its name, the left and right x of its picture, and the result Judge gets.
constexpr RouteSelection::Button kA{u"A", 36, 206, 1};
constexpr RouteSelection::Button kB{u"B", 222, 392, 2};
constexpr RouteSelection::Button kC{u"C", 408, 578, 3};
constexpr RouteSelection::Button kD{u"D", 594, 764, 4};
// The merged buttons span their pair: AB runs from A's left 36 to B's right 392, CD from 408 to
// 764.
constexpr RouteSelection::Button kAB{u"AB", 36, 392, 5};
constexpr RouteSelection::Button kCD{u"CD", 408, 764, 6};

ComPtr<DxDraw::DxSurface32> LoadRequired(IArchive* pictures, std::u16string_view name) {
    return DxDraw::LoadPicture(pictures, name, 0);
}

DxDraw::DxSprite* AddSprite(DxDraw::DxDrawGroup& root, ComPtr<DxDraw::DxSurface32> picture,
                            int32_t x, int32_t y, uint32_t flags) {
    auto sprite = std::make_unique<DxDraw::DxSprite>(std::move(picture), nullptr, flags);
    sprite->SetPosition(x, y);
    return root.AddChild(std::move(sprite));
}

// The caption in white with its shadow, in the player's font, on a transparent sprite of
// its measured width.
TextScript::DxMessView2* AddCaption(DxDraw::DxDrawGroup& root, std::u16string_view caption) {
    // At least 1 pixel wide, so an empty caption still gets a view.
    const int32_t width = std::max(1, ChoiceTextWidth(caption));
    auto view = std::make_unique<TextScript::DxMessView2>(width, RouteSelection::kCaptionHeight);
    view->SetFont(RouteSelection::kCaptionHeight, 0, GetSettings().fontName.c_str());
    view->SetTextFlags(view->GetTextFlags() | DxDraw::text::kAntialias);
    view->Params().flags = blend::kSourceAlpha | blend::kOpacity;
    view->Params().level = 0;
    // Centred on the 800-pixel screen: a 200-pixel caption starts at x 300.
    view->SetPosition((kScreenWidth - width) / 2, RouteSelection::kCaptionY);
    // One kChar entry per UTF-16 unit, a surrogate pair giving two entries, then kEnd closes the
    // stream for Print.
    std::vector<TextScript::ControlEntry> stream;
    for (char16_t unit : caption) {
        stream.push_back(TextScript::ControlEntry{TextScript::control::kChar, unit});
    }
    stream.push_back(TextScript::ControlEntry{TextScript::control::kEnd, 0});
    view->SetCursor(0, 0);
    view->Print(stream.data(), DxDraw::text::kWhite, 0);
    return root.AddChild(std::move(view));
}

// Both sprites from level `from` to `to` by kFadeStep a frame, the last frame at `to`.
void Fade(DxDraw::DxSprite& a, DxDraw::DxSprite& b, int16_t from, int16_t to) {
    // The level moves toward `to` and is clamped there, so the last frame lands on `to` exactly
    // even when the step does not divide the distance. With from equal to to, one frame is shown
    // at that level and the fade returns.
    const int16_t step = to > from ? RouteSelection::kFadeStep : -RouteSelection::kFadeStep;
    for (int16_t level = from;; level = int16_t(step > 0 ? std::min<int>(to, level + step)
                                                         : std::max<int>(to, level + step))) {
        for (DxDraw::DxSprite* s : {&a, &b}) {
            s->Params().level = level;
            s->Invalidate(change::kShown);
        }
        WaitFrames(1, 0);
        if (level == to) {
            return;
        }
    }
}

// The names joined by single spaces, for example "AB C D".
std::string TraceLayout(const std::vector<RouteSelection::Button>& layout) {
    std::string names;
    for (const RouteSelection::Button& b : layout) {
        names += (names.empty() ? "" : " ") + Utf16ToUtf8(b.name);
    }
    return names;
}

// The scene goes: its picture fades to black and the committed screen's sprite is hidden,
// so that nothing of the scene shows behind the selection. The committed screen keeps
// "select/selbg", as a save's thumbnail of the moment would show it.
void LeaveScene(GameSession& session, GameScreen& screen) {
    screen.Window().HideNow();
    // Clearing textShown means a later page wait returns without waiting on text that is no longer
    // on screen.
    session.play.textShown = false;
    screen.FadeToBlack();
    ComPtr<DxDraw::DxSurface32> background = LoadRequired(session.hooks.scriptArchive, kBackground);
    // The background is drawn into the committed screen before its sprite is hidden, so the screen
    // keeps the selection's picture while it is not shown.
    screen.Committed().Blt(0, 0, background.Get(), nullptr, nullptr, nullptr);
    screen.CommittedSprite().Hide();
    screen.CommittedSprite().Invalidate(change::kShown);
}

// The scene's screen comes back black, for the route to compose its first picture on.
void ReturnToScene(GameScreen& screen) {
    // Invalidating kContent as well as kShown makes the refilled black picture show, not only the
    // sprite's visibility.
    screen.Committed().Fill(nullptr, GameScreen::kBlack, 255);
    screen.CommittedSprite().Show();
    screen.CommittedSprite().Invalidate(change::kShown | change::kContent);
}

} // namespace

std::vector<RouteSelection::Button> RouteSelection::Layout(int32_t a010, int32_t b010, int32_t c010,
                                                           int32_t d010) {
    std::vector<Button> layout;
    // A and B stay separate only when both values are 0; any nonzero value merges them. For (0, 0,
    // 1, 0) the layout is A, B, CD with results 1, 2, 6.
    if (a010 == 0 && b010 == 0) {
        layout = {kA, kB};
    } else {
        layout = {kAB};
    }
    if (c010 == 0 && d010 == 0) {
        // The layout always holds two, three or four buttons, from left to right.
        layout.insert(layout.end(), {kC, kD});
    } else {
        layout.push_back(kCD);
    }
    return layout;
}

std::vector<RouteSelection::Button> RouteSelection::CurrentLayout() {
    using TextScript::EvaluateOperand;
    return Layout(EvaluateOperand(u"A010", 0), EvaluateOperand(u"B010", 0),
                  EvaluateOperand(u"C010", 0), EvaluateOperand(u"D010", 0));
}

RECT RouteSelection::Rect(const Button& button) {
    return RECT{button.left, kTop, button.right, kBottom};
}

std::u16string RouteSelection::PictureName(const Button& button, bool lit) {
    // For example, AB lit gives "select/SEL_AB_1" and A normal gives "select/SEL_A_0".
    return Format(u"select/SEL_%s_%d", button.name, lit ? 1 : 0);
}

std::vector<std::u16string> RouteSelection::Pictures() {
    std::vector<std::u16string> names{std::u16string(kBackground), std::u16string(kBanner)};
    // All six buttons are listed whatever the layout, 14 names in all with the background and the
    // banner.
    for (const Button& b : {kA, kB, kC, kD, kAB, kCD}) {
        names.push_back(PictureName(b, false));
        names.push_back(PictureName(b, true));
    }
    return names;
}

std::u16string RouteSelection::Caption(int32_t turn) {
    // Counted wide, so that no value of TURN overflows the turn number.
    return Format(u"ターン%2d", int64_t(turn) + 1);
}

void RouteSelection::ShowBanner(IArchive* pictures, DxDraw::DxDrawGroup& root, int32_t turn) {
    const std::u16string caption = Caption(turn);
    TraceEvent("turn", std::to_string(int64_t(turn) + 1));
    ScopedView<DxDraw::DxSprite> banner(AddSprite(root, LoadRequired(pictures, kBanner), 0, 0,
                                                  blend::kSourceAlpha | blend::kOpacity));
    // Both the banner and the caption start at level 0, unseen, before the first fade raises them.
    banner->Params().level = 0;
    ScopedView<TextScript::DxMessView2> text(AddCaption(root, caption));
    Fade(*banner.Get(), *text.Get(), 0, kLevelTop);
    WaitTime(kBannerHoldMs, kHoldBits);
    Fade(*banner.Get(), *text.Get(), kLevelTop, 0);
    // The sprites stay at level 0 through this gap and leave the root only when the ScopedViews
    // end.
    WaitTime(kBannerGapMs, kHoldBits);
}

std::u16string RouteSelection::Spoken(const Button& button) {
    // The spoken name of a button, such as "ルートAB".
    return u"ルート" + std::u16string(button.name);
}

int32_t RouteSelection::Choose(IArchive* pictures, DxDraw::DxDrawGroup& root,
                               const std::vector<Button>& layout, TextOutlets* speaker) {
    ScopedView<DxDraw::DxSprite> background(
        AddSprite(root, LoadRequired(pictures, kBackground), 0, 0, 0));
    struct Shown {
        ScopedView<DxDraw::DxSprite> sprite;
        ComPtr<DxDraw::DxSurface32> normal;
        ComPtr<DxDraw::DxSurface32> lit;
    };
    // Sized before the loop so each Shown stays in place while the show lambda indexes it.
    std::vector<Shown> buttons(layout.size());
    std::vector<RECT> rects;
    for (size_t i = 0; i < layout.size(); ++i) {
        buttons[i].normal = LoadRequired(pictures, PictureName(layout[i], false));
        buttons[i].lit = LoadRequired(pictures, PictureName(layout[i], true));
        // Each sprite starts with its normal picture at the button's left x and the shared top.
        buttons[i].sprite.Reset(AddSprite(root, buttons[i].normal, layout[i].left, kTop, 0));
        rects.push_back(Rect(layout[i]));
    }
    TraceEvent("route", TraceLayout(layout));
    auto show = [&](int32_t index, bool lit) {
        Shown& b = buttons[size_t(index)];
        b.sprite->SetSurface(lit ? b.lit : b.normal);
        b.sprite->SetCell(nullptr);
        b.sprite->Invalidate(change::kShown | change::kContent);
    };
    HoverTracker hover;
    const InputState& input = GetInputState();
    for (;;) {
        WaitFrames(1, 0);
        hover.Track(rects.data(), int32_t(rects.size()), input.mouseX, input.mouseY, nullptr);
        // A key step overrides the mouse's selection, and previous and changed are set by hand so
        // the block below resets the button lit before.
        if (const int32_t step = KeyStep(input.pressed); step != 0) {
            hover.previous = hover.selection;
            hover.selection = NextItem(hover.selection, step, int32_t(layout.size()));
            hover.changed = hover.previous != hover.selection;
        }
        // The lit button is spoken each time the selection changes, but only when a speaker was
        // given.
        if (hover.changed) {
            if (hover.previous >= 0) {
                show(hover.previous, false);
            }
            if (hover.selection >= 0) {
                show(hover.selection, true);
                if (speaker) {
                    speaker->Say(Spoken(layout[size_t(hover.selection)]));
                }
            }
        }
        // A click chooses the button under the mouse, Enter the lit one; the buttons go
        // first, then the background.
        if (hover.hit >= 0 && (input.pressed & kLeftButtonBit)) {
            return layout[size_t(hover.hit)].result;
        }
        if (hover.selection >= 0 && (input.pressed & kConfirmBit)) {
            return layout[size_t(hover.selection)].result;
        }
    }
}

ScriptStateNode* RunRouteSelection(GameSession& session, ScriptStateNode& node) {
    if (node.ArgCount() > 0) {
        // Only evaluated; it does not change the route.
        TextScript::EvaluateOperand(node.Arg(0), 0); // read as the scripts write it, not used
    }
    GameScreen* screen = session.screen;
    if (!screen) {
        // Without a screen no route is chosen and the script goes on at the next node.
        return node.Next();
    }
    IArchive* pictures = session.hooks.scriptArchive;
    int32_t result = 0;
    {
        // The block ends ChoiceScope and the ScopeExit before Judge; since the ScopeExit is
        // declared later, ReturnToScene runs first, so the screen is black again before the route
        // starts.
        ChoiceScope scope(session);
        LeaveScene(session, *screen);
        ScopeExit back([screen] { ReturnToScene(*screen); });
        const int32_t turn = TextScript::EvaluateOperand(u"TURN", 0);
        session.outlets.Say(RouteSelection::Caption(turn));
        RouteSelection::ShowBanner(pictures, screen->Root(), turn);
        result = RouteSelection::Choose(pictures, screen->Root(), RouteSelection::CurrentLayout(),
                                        &session.outlets);
        session.outlets.Hush();
    }
    TraceEvent("routed", std::to_string(result));
    TextScript::ScriptStateGroup& group = *node.Group();
    // A debug jump taken from the ChoiceScope replaces the jump the result would select.
    if (ScriptStateNode* jump = ChoiceScope::TakeDebugJump(session, group, node.Line())) {
        return jump;
    }
    // The result, 1 to 6, selects an entry in this node's group's judge table.
    return TextScript::Judge(group, result);
}

} // namespace velmor
