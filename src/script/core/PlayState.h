// How the reading goes, as the message window, the choices and the sound cues share it.
#pragma once

namespace velmor {

struct PlayState {
    // Skip: 0 off, 1 chosen with the message window's skip button, 2 by holding Ctrl.
    int skip = 0;
    bool autoMode = false;    // the page waits end by themselves
    bool textShown = false;   // a message was shown since the last page wait
    bool sceneReplay = false; // a scene is being replayed from the scene replay screen
};

} // namespace velmor
