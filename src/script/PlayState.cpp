/*
 * GetPlayState returns the single PlayState, a function-local static created on first call.
 */
#include "script/PlayState.h"

namespace velmor {

PlayState& GetPlayState() {
    static PlayState state;
    return state;
}

} // namespace velmor
