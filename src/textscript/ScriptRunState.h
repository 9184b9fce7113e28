// The state of the script being played, one instance for the process: the group being
// run, the page being played, where the next run starts, and the title's and the scene
// replay's switches.
#pragma once

#include <cstdint>

namespace velmor::TextScript {

class ScriptStateGroup;

struct ScriptRunState {
    ScriptStateGroup* currentGroup = nullptr; // none outside RunScriptFile
    int32_t currentPage = 0;                  // 0 before the first page break of a run
    int32_t startPage = -1;                   // -1: the first node
    bool prologueSkip = false;                // start at the label "PRSK"
    bool replayMode = false;                  // the scene replay plays a scene
};

ScriptRunState& RunState();

} // namespace velmor::TextScript
