// The game that plays, and the one owner of its state: the hooks into the program around
// it, the play state, the records kept across runs, the scene state, the pages a step back
// returns to, the configuration, the sound cues, the system image, the save file with the
// global records kept in it, and the screen of the run that plays. RunGame makes one once
// the data are mounted and hands it by reference to the screens, the dialogs and the
// commands (the executor reaches it through its group); a test builds the session it needs,
// with a data folder of its own.
#pragma once

#include "dxdraw/DxSurface32.h"
#include "lib/ComPtr.h"
#include "script/core/GameHooks.h"
#include "script/core/GameRecords.h"
#include "script/core/PageSnapshots.h"
#include "script/core/PlayState.h"
#include "script/core/SoundCues.h"
#include "script/core/SystemConfig.h"
#include "script/core/TextOutlets.h"
#include "script/saves/SaveDatabase.h"
#include "script/saves/SceneState.h"

#include <cstdint>
#include <string>

namespace velmor {

class GameScreen;

class GameSession {
public:
    // A session whose save file "save.dat" lies in `dataFolder`; with none, nothing is
    // saved, nothing is found, and the global records stay in memory (a test of the spine).
    explicit GameSession(std::string dataFolder = {});
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool HasSaveFile() const { return !m_dataFolder.empty(); }
    // The save file; use it only when HasSaveFile().
    SaveDatabase& Saves() { return m_saves; }

    // Takes the configuration of config.xml; the player's names start as its defaults.
    void TakeConfig(SystemConfig taken);

    // A jump the debug window asks for: the next page break, choice or route selection goes
    // to `label` instead.
    void RequestJump(std::u16string label);
    // Takes the pending jump into `label` (traced "jump LABEL"); false when there is none.
    bool TakeJump(std::u16string& label);
    // Forgets a pending jump: a new run starts without one.
    void ForgetJump();

    GameHooks hooks;
    PlayState play;
    GameRecords records;
    SceneState scene;
    // Where the pages of the run that plays began; emptied when a run starts and ends.
    PageSnapshots pages;
    SystemConfig config;
    SoundCues sounds{play, scene};
    // The picture "SYSTEM" while the game runs (LoadSystemImage); none before and after.
    ComPtr<DxDraw::DxSurface32> systemImage;
    // What save.dat keeps between runs, as the last run read or wrote it.
    GlobalSaveData globals;
    // The list index of the slot last saved into from the dialog (-1: none); kept with the
    // global records.
    int32_t lastSlot = -1;
    // The list index of the save the last load request or the title's load dialog chose.
    int loadSlot = -1;
    // The screen model of the run that plays (made and cleared by the run); none between
    // runs.
    GameScreen* screen = nullptr;
    // The text log, the clipboard and the speech service, as the reading aids say.
    TextOutlets outlets;

private:
    std::string m_dataFolder;
    SaveDatabase m_saves;
    std::u16string m_jumpLabel;
    bool m_jumpPending = false;
};

} // namespace velmor
