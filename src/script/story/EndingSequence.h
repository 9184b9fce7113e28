// The credits roll of END and END2: the numbered credit pictures "ed01", "ed02", … (as many
// as config.xml's ending credit says) fade in and out one after another over everything
// else, and after the last one the music fades away over about four seconds.
#pragma once

#include <cstdint>

namespace velmor {

class GameSession;

// Shows the session's credits (a missing picture is the picture loader's engine error).
// Steps frames; the pictures are gone when it returns, also when a frame raises.
void ShowEnding(const GameSession& session);

// The music's fade after the last credit: from the level the settings give music down to
// silence in 40 steps of at least `stepMs` each, then the music channel stops. Steps
// frames; nothing when no music plays.
void FadeOutMusic(uint32_t stepMs = 100);

} // namespace velmor
