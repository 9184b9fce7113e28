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
    bool saved = false;
    TrySaveFile(SaveAction::Save, [&] { saved = session.Saves().QuickSave(CurrentGame(session)); });
    return saved;
}

int NewestQuickSave(GameSession& session) {
    if (!session.HasSaveFile()) {
        return -1;
    }
    int index = -1;
    bool damaged = false;
    const bool read = TrySaveFile(SaveAction::Load, [&] {
        index = session.Saves().FindNewestQuickSave();
        if (index >= 0) {
            std::optional<SlotSummary> summary = session.Saves().ReadSlotSummary(index + 1);
            damaged = summary && summary->damaged;
        }
    });
    if (!read) {
        return -1;
    }
    if (damaged) {
        TellDamagedSlot(index);
        return -1;
    }
    return index;
}

bool CanLoadSlot(GameSession& session, int index) {
    std::optional<SlotSummary> summary;
    if (!TrySaveFile(SaveAction::Load,
                     [&] { summary = session.Saves().ReadSlotSummary(index + 1); })) {
        return false;
    }
    if (summary && summary->damaged) {
        TellDamagedSlot(index);
        return false;
    }
    return summary.has_value();
}

std::optional<int32_t> LoadSavedGame(GameSession& session, int slot) {
    if (!session.HasSaveFile()) {
        return -1;
    }
    LoadedSlot loaded;
    if (!TrySaveFile(SaveAction::Load, [&] { loaded = session.Saves().LoadSlot(slot); })) {
        return std::nullopt;
    }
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

bool ReadGlobalRecords(GameSession& session) {
    GameRecords& records = session.records;
    GlobalSaveData data = session.globals;
    // A first start writes the engine's defaults: the names config.xml gave.
    data.common.names = records.names;
    data.common.readPages = records.readPages.Bytes();
    data.common.lastSlot = session.lastSlot;
    if (session.HasSaveFile() &&
        !TrySaveFile(SaveAction::Load, [&] { session.Saves().LoadGlobals(data); })) {
        return false;
    }
    session.globals = data;
    session.lastSlot = data.common.lastSlot;
    records.names = data.common.names;
    records.readPages.Bytes() = data.common.readPages;
    records.album.Clear();
    for (const std::u16string& name : data.album) {
        records.album.Add(name);
    }
    records.scenes.Clear();
    for (const std::u16string& name : data.scenes) {
        records.scenes.Add(name);
    }
    return true;
}

void WriteGlobalRecords(GameSession& session) {
    const GameRecords& records = session.records;
    GlobalSaveData& data = session.globals;
    data.common.names = records.names;
    data.common.readPages = records.readPages.Bytes();
    data.common.lastSlot = session.lastSlot;
    data.album = records.album.Names();
    data.scenes = records.scenes.Names();
    if (session.HasSaveFile()) {
        TrySaveFile(SaveAction::Save, [&] { session.Saves().SaveGlobals(data); });
    }
}

} // namespace velmor
