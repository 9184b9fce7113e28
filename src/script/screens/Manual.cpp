/*
 * Runs the four-page manual: one sprite shows the current page picture, and three button sprites
 * cut from the rm_parts atlas are handed to MenuButtons, whose Choose picks the next step.
 * Previous and next turn the page with wraparound; close or back returns, and ScopedView takes the
 * sprites away.
 */
#include "script/screens/Manual.h"

#include "dxdraw/PictureLoader.h"
#include "lib/Format.h"
#include "script/core/GameSession.h"
#include "script/core/ScopedView.h"
#include "script/core/ScriptTrace.h"
#include "script/core/SystemImage.h"
#include "script/screens/MenuButtons.h"

#include <array>
#include <memory>
#include <string>

namespace velmor {

namespace {

constexpr int32_t kCellSize = 50;
constexpr int32_t kLitX = 56;
// The atlas row of each button's cells.
constexpr int32_t kCellY[Manual::kButtonCount] = {56, 0, 112};

// Normal cells sit at x 0 and lit cells at x 56, each 50 pixels square. Example: the lit next
// button is 56,0 to 106,50.
DxDraw::SpriteCell ButtonCell(int button, bool lit) {
    const int32_t x = lit ? kLitX : 0;
    const int32_t y = kCellY[button];
    return AtlasCell(x, y, x + kCellSize, y + kCellSize);
}

} // namespace

// The cells come in the order previous normal, previous lit, next normal, next lit, close normal,
// close lit.
std::vector<RECT> Manual::PartsCells() {
    std::vector<RECT> cells;
    for (int i = 0; i < kButtonCount; ++i) {
        cells.push_back(ButtonCell(i, false).source);
        cells.push_back(ButtonCell(i, true).source);
    }
    return cells;
}

std::u16string Manual::PagePicture(int page) {
    return Format(u"title/rm_base%d", page + 1);
}

int Manual::Turn(int page, int button) {
    // Example with four pages: previous from page 0 gives 3, and next from 3 gives 0; any button
    // other than kPrevious turns forward.
    return button == kPrevious ? (page + kPages - 1) % kPages : (page + 1) % kPages;
}

void Manual::Run() {
    DxDraw::DxDrawGroup* root = m_session.hooks.root;
    if (!root) {
        return;
    }
    IArchive* pictures = m_session.hooks.scriptArchive;
    ComPtr<DxDraw::DxSurface32> parts = DxDraw::LoadPicture(pictures, kParts, 0);
    ScopedView<DxDraw::DxSprite> page(root->AddChild(std::make_unique<DxDraw::DxSprite>()));
    std::array<ScopedView<DxDraw::DxSprite>, kButtonCount> sprites;
    MenuButtons buttons;
    for (int i = 0; i < kButtonCount; ++i) {
        MenuButtons::Button b;
        b.normal = ButtonCell(i, false);
        b.lit = ButtonCell(i, true);
        b.hit = RECT{kButtonX[i], kButtonY, kButtonX[i] + kButtonSize, kButtonY + kButtonSize};
        b.sprite = root->AddChild(std::make_unique<DxDraw::DxSprite>(parts, &b.normal));
        b.sprite->SetPosition(int(b.hit.left), int(b.hit.top));
        // sprites holds the button views, so they are removed when Run returns.
        sprites[size_t(i)].Reset(b.sprite);
        buttons.Add(b);
    }
    // Left and right turn the pages; the light starts on "next".
    buttons.SetArrowButtons(kPrevious, kNext);
    buttons.SetFirstLit(kNext);
    for (int p = 0;;) {
        page->SetSurface(DxDraw::LoadPicture(pictures, PagePicture(p), 0));
        page->SetCell(nullptr); // the whole page
        TraceEvent("manual", std::to_string(p + 1));
        buttons.ShowNormal();
        const int button = buttons.Choose(true);
        // A back choice ends the manual just as the close button does.
        if (button == MenuButtons::kBack || button == kClose) {
            return;
        }
        p = Turn(p, button);
    }
}

void ShowManual(GameSession& session) {
    Manual manual(session);
    manual.Run();
}

} // namespace velmor
