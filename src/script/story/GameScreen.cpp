/*
 * Builds the scene's draw groups under the session root and keeps two full-screen surfaces: the
 * work surface, which the picture commands draw onto with source alpha, and the committed surface,
 * whose sprite in layer 0 is what shows. The transition bits carry state between calls. Restore
 * (or a caller through SetTransition) marks a composed picture with kPending, and fades and plain
 * fills set kSlow. FlushScreenChange uses both bits, cross-fading or copying the work surface onto
 * the committed one, then clears them. Construction makes this screen the session's screen and
 * destruction hands it back, so screens can nest.
 */
#include "script/story/GameScreen.h"

#include "act/Wait.h"
#include "dxdraw/DxSurfaceSprite32.h"
#include "lib/Format.h"
#include "misc/Settings.h"
#include "platform/Platform.h"
#include "script/core/GameSession.h"
#include "script/core/PictureNames.h"
#include "script/core/ScopedView.h"
#include "script/core/ScriptTrace.h"
#include "script/story/MessageWindow.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace velmor {

namespace {

namespace blend = DxDraw::blend;
namespace change = DxDraw::change;

constexpr int16_t kLevelTop = 255;
constexpr int32_t kFlashMs = 100;
constexpr int32_t kWhichChr = 3;
constexpr uint32_t kOpaque = 255;

void StepFrame() {
    WaitFrames(1, 0);
}

ComPtr<DxDraw::DxSurface32> MakeScreenSurface(uint32_t rgb) {
    ComPtr<DxDraw::DxSurface32> surface = DxDraw::CreateSurface(32);
    surface->Create(GameScreen::kWidth, GameScreen::kHeight);
    surface->Fill(nullptr, rgb, kOpaque);
    return surface;
}

// Raises the level of `sprite` by `step` a frame from 0 to 255, the last frame at 255;
// returns the frames stepped.
int FadeIn(DxDraw::DxSprite& sprite, int16_t step) {
    int frames = 0;
    // The min clamps the last step to exactly 255 so the equality test ends the loop, and `step`
    // must be positive for the level to get there. Step 16 gives 0, 16, ..., 240, 255, which is 17
    // frames. Step 2 gives 0, 2, ..., 254, 255, which is 129 frames.
    for (int16_t level = 0;; level = int16_t(std::min<int>(kLevelTop, level + step))) {
        sprite.Params().level = level;
        sprite.Invalidate(change::kShown);
        StepFrame();
        ++frames;
        if (level == kLevelTop) {
            return frames;
        }
    }
}

} // namespace

GameScreen::GameScreen(GameSession& session) : m_session(session), m_root(*session.hooks.root) {
    m_pScene = m_root.AddChild(std::make_unique<DxDraw::DxDrawGroup>());
    for (auto& layer : m_layers) {
        layer = m_pScene->AddChild(std::make_unique<DxDraw::DxDrawGroup>());
    }
    m_pCommitted = MakeScreenSurface(kBlack);
    m_pCommittedSprite = m_layers[0]->AddChild(std::make_unique<DxDraw::DxSprite>(m_pCommitted));
    m_pWork = MakeScreenSurface(kBlack);
    m_pWindow = m_layers[kWindowLayer]->AddChild(std::make_unique<MessageWindow>(session));
    m_pOuter = std::exchange(session.screen, this);
}

GameScreen::~GameScreen() {
    // Only a screen that is still the session's current one puts the outer screen back, so
    // destroying screens out of order leaves a newer one in place.
    if (m_session.screen == this) {
        m_session.screen = m_pOuter;
    }
    m_pWindow->Destroy();
    m_pScene->Destroy();
    // The pointers are cleared because the scene group's Destroy took the groups they point at.
    m_layers.fill(nullptr);
}

void GameScreen::DrawLayer(std::u16string_view name, int32_t x, std::u16string_view label) {
    ComPtr<DxDraw::DxSurface32> picture = m_pictures.Load(m_session.hooks.scriptArchive, name, 1);
    if (!picture) {
        if (HasPlatform()) {
            GetPlatform().MessageBox(Format(u"%s:画像ファイル %s がありません。", label, name),
                                     u"エラー", mb::kOk);
        }
        return;
    }
    DxDraw::BlendParams params;
    params.flags = blend::kSourceAlpha;
    m_pWork->Blt(x, 0, picture.Get(), nullptr, nullptr, &params);
}

void GameScreen::CopyWorkToCommitted() {
    m_pCommitted->Blt(0, 0, m_pWork.Get(), nullptr, nullptr, nullptr);
    // Clearing the flags drops the kOpacity blending that FadeToBlack set. Both change bits are
    // passed because the pixels and the visibility may both have changed.
    m_pCommittedSprite->Params().flags = 0;
    m_pCommittedSprite->Show();
    m_pCommittedSprite->Invalidate(change::kShown | change::kContent);
}

int GameScreen::FlushScreenChange() {
    // With nothing pending, no frame is stepped and the bits are left alone, so a kSlow already
    // set still applies to the next commit.
    if (!(m_transition & kPending)) {
        return -1;
    }
    int frames = 0;
    if (GetSettings().displaySpeed == 1 || m_session.play.skip != 0) {
        CopyWorkToCommitted();
    } else {
        // The new picture fades in above the old; an abort removes it on the way out.
        ScopedView<DxDraw::DxSprite> fade(m_layers[0]->AddChild(
            std::make_unique<DxDraw::DxSprite>(m_pWork, nullptr, blend::kOpacity)));
        // The fade sprite is added after the committed sprite in layer 0 and lives until the end
        // of this block. By then CopyWorkToCommitted has already put the same picture beneath it.
        frames = FadeIn(*fade.Get(), (m_transition & kSlow) ? kSlowStep : kFastStep);
        CopyWorkToCommitted();
    }
    StepFrame();
    // Clearing both bits makes the next commit fast unless a later command sets kSlow again.
    m_transition = 0;
    TraceEvent("commit", std::to_string(frames));
    return frames;
}

void GameScreen::FadeToBlack() {
    m_transition |= kSlow;
    DxDraw::DxSprite& sprite = *m_pCommittedSprite;
    sprite.Params().flags = blend::kOpacity;
    int16_t level = kLevelTop;
    sprite.Params().level = level;
    sprite.Invalidate(change::kShown);
    StepFrame();
    // The level falls by 2 with the last step clamped to 0: 253, 251, ..., 1, 0. Together with the
    // first frame at 255 that makes 129 frames.
    while (level > 0) {
        level = int16_t(std::max(0, level - kSlowStep));
        sprite.Params().level = level;
        sprite.Invalidate(change::kShown);
        StepFrame();
    }
    // This overwrites any picture already composed on the work surface, and the copy also clears
    // the sprite's kOpacity flag.
    m_pWork->Fill(nullptr, kBlack, kOpaque);
    CopyWorkToCommitted();
    StepFrame();
}

void GameScreen::FadeToWhite() {
    m_transition |= kSlow;
    // The white fill comes first so the fade sprite shows white. The braces end the fade sprite
    // before the copy, with no frame stepped between the two.
    m_pWork->Fill(nullptr, kWhite, kOpaque);
    {
        ScopedView<DxDraw::DxSprite> fade(m_layers[0]->AddChild(
            std::make_unique<DxDraw::DxSprite>(m_pWork, nullptr, blend::kOpacity)));
        FadeIn(*fade.Get(), kSlowStep);
    }
    CopyWorkToCommitted();
    StepFrame();
}

void GameScreen::ShowPlain(uint32_t rgb) {
    m_pWork->Fill(nullptr, rgb, kOpaque);
    CopyWorkToCommitted();
    StepFrame();
    m_transition |= kSlow;
}

void GameScreen::ComposeGrp(std::u16string_view name) {
    for (const std::u16string& picture : GrpPictureNames(name)) {
        DrawLayer(picture, 0, u"GRP");
    }
}

void GameScreen::ComposeCharacter(std::u16string_view code, int which) {
    // Any `which` other than 3 counts as CHL, both for the label and for the position table.
    const std::u16string_view label = which == kWhichChr ? u"CHR" : u"CHL";
    std::optional<CharacterPictures> pictures = CharacterPictureNames(code);
    if (!pictures) {
        return;
    }
    if (!pictures->background.empty()) {
        DrawLayer(pictures->background, 0, label);
    }
    const SystemConfig& config = m_session.config;
    // The background is drawn at x 0, the body and face at the table's position for the picture
    // letter, with the face last so it lies over the body. Empty names are passed over.
    const int32_t x = PositionFor(which == kWhichChr ? config.chrPositions : config.chlPositions,
                                  pictures->letter);
    if (!pictures->body.empty()) {
        DrawLayer(pictures->body, x, label);
    }
    if (!pictures->face.empty()) {
        DrawLayer(pictures->face, x, label);
    }
}

void GameScreen::Flash(int32_t count) {
    TraceEvent("flash", std::to_string(count));
    ScopedView<DxDraw::DxSurfaceSprite32> flash(
        m_root.AddChild(std::make_unique<DxDraw::DxSurfaceSprite32>(kWidth, kHeight)));
    flash->Fill(nullptr, kWhite, kOpaque);
    flash->Hide();
    // Each pass shows the white sprite for 100 ms and, except on the last pass, hides it for 100
    // ms. For example, count 2 gives white, plain, white, about 300 ms in all. A count of 0 or
    // less never shows it, but the screen still turns white below.
    for (int32_t i = 0; i < count; ++i) {
        flash->Show();
        flash->Invalidate(change::kShown);
        WaitTime(kFlashMs, 0);
        if (i == count - 1) {
            break;
        }
        flash->Hide();
        flash->Invalidate(change::kShown);
        WaitTime(kFlashMs, 0);
    }
    m_transition |= kSlow;
    // The committed screen turns white before the flash sprite is reset, so the old picture does
    // not come back between the last flash and the white screen.
    m_pWork->Fill(nullptr, kWhite, kOpaque);
    CopyWorkToCommitted();
    flash.Reset();
    StepFrame();
}

void GameScreen::FadeOutForEnd() {
    // The black sprite is added to the window layer and nothing here removes it. It stays until
    // the scene group is destroyed.
    auto* black = m_layers[kWindowLayer]->AddChild(
        std::make_unique<DxDraw::DxSurfaceSprite32>(kWidth, kHeight));
    black->Fill(nullptr, kBlack, kOpaque);
    black->Params().flags = blend::kOpacity;
    // The levels 0, 5, ..., 250 and a clamped 255 make 52 frames.
    for (int16_t level = 0;; level = int16_t(std::min<int>(kLevelTop, level + kEndStep))) {
        black->Params().level = level;
        black->Invalidate(change::kShown);
        StepFrame();
        if (level == kLevelTop) {
            break;
        }
    }
    m_pWindow->HideNow();
    m_session.play.textShown = false;
    StepFrame();
}

void GameScreen::Restore(const SceneState& scene) {
    m_session.sounds.Restore(scene);
    switch (scene.background.kind) {
    case SceneState::kBlack:
    case SceneState::kWhite:
        // Black and white are written straight onto the committed surface and set only kSlow, so
        // without a character layer FlushScreenChange finds nothing pending.
        m_pWork->Fill(nullptr, scene.background.kind == SceneState::kWhite ? kWhite : kBlack,
                      kOpaque);
        m_pCommitted->Blt(0, 0, m_pWork.Get(), nullptr, nullptr, nullptr);
        m_transition |= kSlow;
        break;
    case SceneState::kPicture:
        m_transition |= kPending;
        ComposeGrp(scene.background.Name());
        break;
    case SceneState::kCharacters:
        m_transition |= kPending;
        ComposeCharacter(scene.background.Name(), kWhichChr);
        break;
    default:
        break;
    }
    // A nonzero characters kind is drawn with which 4, using the CHL table, over whatever
    // background was composed above.
    if (scene.characters.kind != 0) {
        m_transition |= kPending;
        ComposeCharacter(scene.characters.Name(), kWhichChr + 1);
    }
}

} // namespace velmor
