// The screen model of a game run: the scene group with its 24 layers in the root group,
// the committed screen the player sees (a sprite in layer 0), the work surface the picture
// commands compose the next picture on, the transition flags, and the message window in
// layer 23. Made when the outermost run of a script starts and destroyed when it ends;
// the commands reach it through the session, whose screen it is while it lives.
//
// Every change of the picture is composed on the work surface and becomes visible when it
// is committed: with a cross-fade of 129 frames (slow) or 17 (fast), or by one copy when
// the settings ask for fast graphics or the player skips.
#pragma once

#include "dxdraw/DxDrawGroup.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/DxSurface32.h"
#include "dxdraw/PictureCache.h"
#include "lib/ComPtr.h"
#include "script/saves/SceneState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmor {

class GameSession;
class MessageWindow;

class GameScreen {
public:
    static constexpr int32_t kWidth = 800;
    static constexpr int32_t kHeight = 600;
    static constexpr int kLayers = 24;
    static constexpr int kWindowLayer = 23;
    // Transition flags.
    static constexpr uint32_t kSlow = 1;    // the next commit cross-fades slowly
    static constexpr uint32_t kPending = 2; // the work surface holds an uncommitted picture
    // Levels a cross-fade or fade moves per frame.
    static constexpr int16_t kSlowStep = 2;
    static constexpr int16_t kFastStep = 16;
    static constexpr int16_t kEndStep = 5;
    static constexpr uint32_t kBlack = 0x000000;
    static constexpr uint32_t kWhite = 0xFFFFFF;
    // The pictures kept decoded for the next compositions: the backgrounds, bodies and
    // faces of the last scenes (at most 30 MB).
    static constexpr size_t kKeptPictures = 16;

    // Builds the model in the session's root (the committed screen and the work surface
    // opaque black, the slow bit set, the window hidden) and makes it the session's screen.
    explicit GameScreen(GameSession& session);
    // Destroys the window, the scene group with everything in it and both surfaces; the
    // session's screen is the one before again.
    ~GameScreen();
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    DxDraw::DxDrawGroup& Root() const { return m_root; }
    DxDraw::DxDrawGroup& Layer(int layer) const { return *m_layers[size_t(layer)]; }
    DxDraw::DxSurface32& Work() const { return *m_pWork; }
    DxDraw::DxSurface32& Committed() const { return *m_pCommitted; }
    DxDraw::DxSprite& CommittedSprite() const { return *m_pCommittedSprite; }
    MessageWindow& Window() const { return *m_pWindow; }
    uint32_t Transition() const { return m_transition; }
    void SetTransition(uint32_t bits) { m_transition |= bits; }

    // Commits a pending picture; returns the frames its cross-fade took (0 for a copy,
    // -1 when nothing was pending). One more frame is stepped after it.
    int FlushScreenChange();
    // GRP BLACK and WHITE: the committed screen fades out to black, or the white
    // picture fades in; the next commit is slow.
    void FadeToBlack();
    void FadeToWhite();
    // The same without animation: the work surface filled with `rgb` and copied to the
    // committed screen, one frame stepped, the next commit slow.
    void ShowPlain(uint32_t rgb);

    // Draws the picture `name` and its difference layers onto the work surface; a
    // missing picture is reported in a message box and passed over.
    void ComposeGrp(std::u16string_view name);
    // Draws the composite `code` onto the work surface; `which` is 3 for CHR and 4 for
    // CHL, whose position tables place the character.
    void ComposeCharacter(std::u16string_view code, int which);
    // The white flash of FLS, `count` times; the screen is white afterwards.
    void Flash(int32_t count);
    // The fade to black of the ending commands, over the window; the window is hidden.
    void FadeOutForEnd();

    // After a load: the music and looping effects of `scene` start again and its picture
    // is composed, to be shown at the first commit.
    void Restore(const SceneState& scene);

private:
    // The committed screen becomes a copy of the work surface, shown plainly.
    void CopyWorkToCommitted();
    // Draws the picture `name` of the script archive onto the work surface at (x, 0) with its
    // own transparency; a missing one is reported as `label`:画像ファイル ... がありません。
    void DrawLayer(std::u16string_view name, int32_t x, std::u16string_view label);

    GameSession& m_session;
    DxDraw::DxDrawGroup& m_root;
    DxDraw::DxDrawGroup* m_pScene = nullptr; // owned by the root
    std::array<DxDraw::DxDrawGroup*, kLayers> m_layers{};
    ComPtr<DxDraw::DxSurface32> m_pCommitted;
    DxDraw::DxSprite* m_pCommittedSprite = nullptr; // owned by layer 0
    ComPtr<DxDraw::DxSurface32> m_pWork;
    DxDraw::PictureCache m_pictures{kKeptPictures};
    MessageWindow* m_pWindow = nullptr; // owned by layer 23
    uint32_t m_transition = kSlow;
    GameScreen* m_pOuter = nullptr;
};

} // namespace velmor
