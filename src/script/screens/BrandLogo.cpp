#include "script/screens/BrandLogo.h"

#include "act/Wait.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/PictureLoader.h"
#include "misc/InputState.h"
#include "script/core/GameHooks.h"
#include "script/core/ScopedView.h"
#include "script/core/ScriptTrace.h"

#include <algorithm>
#include <memory>

namespace velmor {

namespace {

namespace change = DxDraw::change;

constexpr int16_t kLevelTop = 255;
constexpr int16_t kFadeStep = 4;
constexpr int32_t kHoldMs = 5000;

void SetLevel(DxDraw::DxSprite& sprite, int16_t level) {
    sprite.Params().level = level;
    sprite.Invalidate(change::kShown);
}

// Steps the logo from `from` to `to` by kFadeStep a frame, the last frame at `to`; a left
// click puts it at `to` at once. Returns whether a click cut it short.
bool Fade(DxDraw::DxSprite& sprite, int16_t from, int16_t to) {
    const InputState& input = GetInputState();
    for (int16_t level = from;;) {
        SetLevel(sprite, level);
        WaitFrames(1, 0);
        if (input.pressed & (kLeftButtonBit | kConfirmBit)) {
            SetLevel(sprite, to);
            return true;
        }
        if (level == to) {
            return false;
        }
        level = int16_t(to > from ? std::min<int>(to, level + kFadeStep)
                                  : std::max<int>(to, level - kFadeStep));
    }
}

} // namespace

void ShowBrandLogo(const GameHooks& hooks) {
    if (!hooks.root) {
        return;
    }
    TraceEvent("logo");
    ScopedView<DxDraw::DxSprite> logo(hooks.root->AddChild(std::make_unique<DxDraw::DxSprite>(
        DxDraw::LoadPicture(hooks.scriptArchive, kBrandPicture, 0), nullptr,
        DxDraw::blend::kOpacity)));
    Fade(*logo.Get(), 0, kLevelTop);
    WaitTime(kHoldMs, kWaitClick);
    Fade(*logo.Get(), kLevelTop, 0);
}

} // namespace velmor
