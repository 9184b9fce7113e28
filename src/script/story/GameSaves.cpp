#include "script/story/GameSaves.h"

#include "script/core/GameSession.h"
#include "script/story/GameScreen.h"
#include "textscript/ScriptRunState.h"
#include "textscript/VariableStore.h"

namespace velmor {

bool CanSaveGame(const GameSession& session) {
    return session.HasSaveFile() && session.screen;
}

SlotSource CurrentGame(GameSession& session) {
    SlotSource source;
    source.page = TextScript::RunState().currentPage;
    source.scene = session.scene;
    source.variables = &TextScript::SnapshotStore();
    source.pictures = session.hooks.scriptArchive;
    if (session.screen) {
        source.frame = &session.screen->Committed();
    }
    return source;
}

bool QuickSave(GameSession& session) {
    if (!CanSaveGame(session)) {
        return false;
    }
    return session.Saves().QuickSave(CurrentGame(session));
}

int FindNewestQuickSave(GameSession& session) {
    return session.HasSaveFile() ? session.Saves().FindNewestQuickSave() : -1;
}

int32_t LoadSavedGame(GameSession& session, int slot) {
    if (!session.HasSaveFile()) {
        return -1;
    }
    LoadedSlot loaded = session.Saves().LoadSlot(slot);
    session.scene = loaded.scene;
    session.records.history.Clear();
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
