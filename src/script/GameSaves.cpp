#include "script/GameSaves.h"

#include "misc/Settings.h"
#include "platform/Platform.h"
#include "script/GameHooks.h"
#include "script/GameRecords.h"
#include "script/GameScreen.h"
#include "script/SceneState.h"
#include "textscript/ScriptRunState.h"
#include "textscript/VariableStore.h"

namespace velmor {

namespace {

bool HasSaveFile() {
    return !GetDataFolder().empty();
}

// The game as a save records it: the page the player reads resumes from its start, with
// the variables as they were when it began.
SlotSource CurrentGame() {
    SlotSource source;
    source.page = TextScript::RunState().currentPage;
    source.scene = GetSceneState();
    source.variables = &TextScript::SnapshotStore();
    source.pictures = Hooks().scriptArchive;
    if (GameScreen* screen = GameScreen::Current()) {
        source.frame = &screen->Committed();
    }
    return source;
}

} // namespace

int32_t& LastSaveSlot() {
    static int32_t lastSlot = -1;
    return lastSlot;
}

int OpenSaveLoadDialog(SaveLoadDialog::Mode mode) {
    const bool save = mode == SaveLoadDialog::Mode::Save;
    if (!HasSaveFile() || (save && !GameScreen::Current())) {
        return SaveLoadDialog::kCancelled;
    }
    const SlotSource source = CurrentGame();
    SaveLoadDialog dialog(mode, GetSaveDatabase(), LastSaveSlot(), save ? &source : nullptr);
    GetPlatform().RunDialog(dialog);
    const int chosen = dialog.Chosen();
    if (save && chosen != SaveLoadDialog::kCancelled) {
        LastSaveSlot() = chosen;
    }
    return chosen;
}

bool QuickSave() {
    if (!HasSaveFile() || !GameScreen::Current()) {
        return false;
    }
    return GetSaveDatabase().QuickSave(CurrentGame());
}

int FindNewestQuickSave() {
    return HasSaveFile() ? GetSaveDatabase().FindNewestQuickSave() : -1;
}

int32_t LoadSavedGame(int slot) {
    if (!HasSaveFile()) {
        return -1;
    }
    LoadedSlot loaded = GetSaveDatabase().LoadSlot(slot);
    GetSceneState() = loaded.scene;
    GetGameRecords().history.Clear();
    TextScript::VariableStore& live = TextScript::LiveVariables();
    TextScript::ClearVariables(live);
    for (const SavedVariable& variable : loaded.variables) {
        TextScript::SetVariable(live, variable.name, variable.value);
    }
    TextScript::SnapshotVariables();
    // Page 0 is the first page of the script, before any page break: the run starts from
    // the first node, as a new game does.
    return loaded.page > 0 ? loaded.page : -1;
}

} // namespace velmor
