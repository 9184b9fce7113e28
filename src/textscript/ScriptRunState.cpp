/*
 * Holds the single run state, created on the first call to RunState.
 */
#include "textscript/ScriptRunState.h"

namespace velmor::TextScript {

ScriptRunState& RunState() {
    static ScriptRunState state;
    return state;
}

} // namespace velmor::TextScript
