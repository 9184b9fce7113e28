/*
 * Plays the credit pictures one after another on a single sprite under the hooks' root, then fades
 * out the music. Each picture is faded in, held and faded out by stepping the sprite's level one
 * frame at a time; FadeOutMusic then lowers the music channel in timed steps and stops it.
 */
#include "script/story/EndingSequence.h"

#include "act/Wait.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/PictureLoader.h"
#include "lib/Format.h"
#include "misc/Settings.h"
#include "script/core/GameSession.h"
#include "script/core/ScopedView.h"
#include "script/core/ScriptTrace.h"
#include "script/core/SoundCues.h"
#include "sound/Sound.h"

#include <algorithm>
#include <memory>
#include <string>

namespace velmor {

namespace {

namespace change = DxDraw::change;

constexpr int16_t kLevelTop = 255;
constexpr int16_t kFadeStep = 16;
constexpr int32_t kHoldMs = 5000;
constexpr int32_t kLastHoldMs = 20000;
constexpr int kMusicSteps = 40;

void SetLevel(DxDraw::DxSprite& sprite, int16_t level) {
    sprite.Params().level = level;
    sprite.Invalidate(change::kShown);
}

// 0, 16, …, 240, 255 (or the same downwards), a frame each; input does not shorten it.
void Fade(DxDraw::DxSprite& sprite, bool in) {
    // Steps 0 to 15 give levels 0 to 240 and step 16 gives min(255, 256) = 255, so a fade takes 17
    // frames and ends exactly at 255, or at 0 when fading out.
    for (int16_t step = 0;; ++step) {
        const int16_t up = int16_t(std::min<int>(kLevelTop, step * kFadeStep));
        SetLevel(sprite, in ? up : int16_t(kLevelTop - up));
        WaitFrames(1, 0);
        if (up == kLevelTop) {
            return;
        }
    }
}

} // namespace

void FadeOutMusic(uint32_t stepMs) {
    if (!IsChannelSounding(kMusicChannel)) {
        return;
    }
    // Music that the settings switched off plays at level 0 and stays silent.
    double level = SoundLevel(SoundKind::Music, GetSettings());
    const double step = level / kMusicSteps;
    uint32_t timer = 0;
    // The timer restarts at each step and is checked once a frame, so each of the 40 steps takes
    // at least stepMs: 40 × 100 ms gives about four seconds.
    StartTimer(timer);
    for (int left = kMusicSteps; left > 0;) {
        WaitFrames(1, 0);
        if (TimerElapsed(timer, stepMs)) {
            StartTimer(timer);
            // The max keeps repeated subtraction of the step from going below 0; int(level)
            // truncates.
            level = std::max(0.0, level - step);
            --left;
            SetChannelLevel(kMusicChannel, int(level));
        }
    }
    StopChannelAt(kMusicChannel);
}

void ShowEnding(const GameSession& session) {
    const GameHooks& hooks = session.hooks;
    const int32_t count = session.config.creditCount;
    if (!hooks.root || count <= 0) {
        return;
    }
    ScopedView<DxDraw::DxSprite> credit(hooks.root->AddChild(
        std::make_unique<DxDraw::DxSprite>(nullptr, nullptr, DxDraw::blend::kOpacity)));
    // The level is set to 0 first, so the first picture is not seen at full level before its fade
    // in.
    SetLevel(*credit.Get(), 0);
    for (int32_t i = 1; i <= count; ++i) {
        // The sprite lets go of the previous picture as it takes the next.
        credit->SetSurface(DxDraw::LoadPicture(hooks.scriptArchive, Format(u"ed%02d", i), 0));
        credit->SetCell(nullptr);
        TraceEvent("credit", std::to_string(i));
        Fade(*credit.Get(), true);
        WaitTime(i == count ? kLastHoldMs : kHoldMs, kWaitClick);
        Fade(*credit.Get(), false);
    }
    FadeOutMusic();
}

} // namespace velmor
