/*
 * Keeps one process-wide set of frame hooks, made on first use, which SetScriptFrameHooks replaces
 * and GetScriptFrameHooks reads.
 */
#include "textscript/ScriptTask.h"

namespace velmor::TextScript {

namespace {
ScriptFrameHooks& Hooks() {
    static ScriptFrameHooks hooks;
    return hooks;
}
} // namespace

void SetScriptFrameHooks(ScriptFrameHooks hooks) {
    Hooks() = std::move(hooks);
}
const ScriptFrameHooks& GetScriptFrameHooks() {
    return Hooks();
}

} // namespace velmor::TextScript
