// The route selection between chapters (SSL): the scene fades to black, a banner
// announces the coming turn, and up to four route buttons offer the places still open.
// Routes already taken (the flags A010, B010, C010 and D010) join their pair into one wide
// button, which the judge table of "iv.txt" resolves to whichever of the two is left.
#pragma once

#include "dxdraw/DxDrawGroup.h"
#include "lib/WinTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

namespace TextScript {
class ScriptStateNode;
}
class GameSession;
class TextOutlets;
class IArchive;

class RouteSelection {
public:
    struct Button {
        std::u16string_view name; // "A" … "D", "AB", "CD": its pictures' part of the name
        int32_t left = 0;
        int32_t right = 0;
        int32_t result = 0; // 1 … 6, the judge table's number
        friend bool operator==(const Button&, const Button&) = default;
    };
    // Every button spans these rows of the screen.
    static constexpr int32_t kTop = 197;
    static constexpr int32_t kBottom = 497;
    // The caption sits on the banner at this height, in the choices' font.
    static constexpr int32_t kCaptionY = 284;
    static constexpr int32_t kCaptionHeight = 32;
    static constexpr int16_t kFadeStep = 15;
    static constexpr int32_t kBannerHoldMs = 2000;
    static constexpr int32_t kBannerGapMs = 500;

    // The buttons for the route flags: a pair whose routes are both untaken shows two
    // buttons, a pair with either taken one wide button.
    static std::vector<Button> Layout(int32_t a010, int32_t b010, int32_t c010, int32_t d010);
    // The same for the live variables (a missing one reads as 0).
    static std::vector<Button> CurrentLayout();
    // The button's rectangle on the screen.
    static RECT Rect(const Button& button);
    // The name of the button's picture, normal (lit false) or under the mouse.
    static std::u16string PictureName(const Button& button, bool lit);
    // Every picture the selection may show: its background, the turn banner and each
    // button's, normal and lit.
    static std::vector<std::u16string> Pictures();
    // The banner's caption for the value of TURN (the turns played so far).
    static std::u16string Caption(int32_t turn);

    // The banner in `root`, its picture from `pictures`: faded in, held two seconds, faded
    // out, then half a second of black; a click or a held skip key shortens the holds, never
    // the fades. The banner and its caption are gone when it returns, also when a menu
    // request ends it.
    static void ShowBanner(IArchive* pictures, DxDraw::DxDrawGroup& root, int32_t turn);
    // The buttons of `layout` over "select/selbg" in `root`, their pictures from `pictures`,
    // lit under the mouse or by the cursor keys, until a left click on one or Enter on the
    // lit one; returns its result. Leaves nothing behind. With `speaker`, the lit button
    // is spoken (Spoken).
    static int32_t Choose(IArchive* pictures, DxDraw::DxDrawGroup& root,
                          const std::vector<Button>& layout, TextOutlets* speaker = nullptr);
    // What self-voicing says of a button, whose picture alone names its way: "ルートA".
    static std::u16string Spoken(const Button& button);
};

// SSL: the whole selection over the session's screen; returns the page break the judge
// table gives for the chosen button (or the debug window's jump).
TextScript::ScriptStateNode* RunRouteSelection(GameSession& session,
                                               TextScript::ScriptStateNode& node);

} // namespace velmor
