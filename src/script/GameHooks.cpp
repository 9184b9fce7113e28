/*
 * Holds the installed GameHooks in a function-local static; SetGameHooks copies over it and Hooks
 * reads it.
 */
#include "script/GameHooks.h"

namespace velmor {

namespace {

GameHooks& Installed() {
    static GameHooks hooks;
    return hooks;
}

} // namespace

void SetGameHooks(const GameHooks& hooks) {
    Installed() = hooks;
}

const GameHooks& Hooks() {
    return Installed();
}

} // namespace velmor
