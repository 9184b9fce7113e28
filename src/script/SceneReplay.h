// The scene replay screen: pages of scene thumbnails laid out as the `sceneplay` element
// of "config.xml" says, each unlocked once its SFS line was passed in any game. Clicking
// an unlocked scene plays the script from the scene's label to its SED line in replay
// mode, which changes no variables and saves nothing, and comes back to the same page.
#pragma once

#include "dxdraw/DxSprite.h"
#include "lib/ComPtr.h"
#include "script/MenuButtons.h"
#include "script/SceneReplayLayout.h"
#include "script/ScopedView.h"

#include <memory>
#include <string>
#include <vector>

namespace velmor {

class SceneReplay {
public:
    // Shows the pages until the player leaves. A load chosen during a replay leaves the
    // screen and raises the load abort for the title to carry out.
    void Run();

    // Plays the scene of `flag` from its label in the running script; returns the run's
    // result (0 ended at SED or by itself, 1 back to the replay screen, 2 and more a
    // load). A label that the script lacks is a script error.
    static int Replay(std::u16string_view flag);

private:
    void Build(size_t page);
    void Clear();
    void ShowPage(bool shown);
    // Acts on entry `hit` of the page; false when the screen is to be left.
    bool Act(int hit, size_t& page);

    SceneReplayLayout m_layout;
    ComPtr<DxDraw::DxSurface32> m_pPage;
    ComPtr<DxDraw::DxSurface32> m_pThumbnails;
    std::vector<std::unique_ptr<ScopedView<DxDraw::DxSprite>>> m_sprites;
    std::vector<bool> m_unlocked;
    MenuButtons m_buttons;
};

void ShowSceneReplay();

} // namespace velmor
