// The scene replay screen: pages of scene thumbnails laid out as the `sceneplay` element
// of "config.xml" says, each unlocked once its SFS line was passed in any game. Clicking
// an unlocked scene plays the script from the scene's label to its SED line in replay
// mode, which changes no variables and saves nothing, and comes back to the same page.
#pragma once

#include "misc/Error.h"
#include "script/screens/SceneReplayLayout.h"
#include "script/screens/ThumbnailPages.h"

#include <cstdint>
#include <string_view>

namespace velmor {

class GameSession;

// Run() shows the pages until the player leaves. A load chosen during a replay leaves the
// screen and raises the load abort for the title to carry out.
class SceneReplay : public ThumbnailPages {
public:
    explicit SceneReplay(GameSession& session);

    // Plays the scene of `flag` from its label in the running script of the session's game;
    // returns the run's result (None ended at SED or by itself, Title back to the replay
    // screen, Load a load). A label that the script lacks is a script error.
    static ScriptAbort Replay(GameSession& session, std::u16string_view flag);

private:
    // Each page plays the title music again, which a replayed scene may have changed.
    void BuildingPage(size_t page) override;
    int32_t RowOf(size_t page, size_t entry) const override;
    // Replays the scene.
    void Open(const SceneReplayLayout::Entry& entry) override;
};

void ShowSceneReplay(GameSession& session);

} // namespace velmor
