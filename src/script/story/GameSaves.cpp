/*
 * Connects the running game to the save database through session.Saves(), wrapping each access in
 * TrySaveFile, which reports whether it succeeded. A save records the current page and the
 * snapshot variables; a load and a step back both go through RestoreGame, which rewrites the live
 * variables and refreshes the snapshot. The global records are copied between session.records and
 * session.globals when they are read and written.
 */
#include "script/story/GameSaves.h"

#include "script/core/GameSession.h"
#include "script/core/ScriptTrace.h"
#include "script/story/GameScreen.h"
#include "textscript/ScriptRunState.h"
#include "textscript/VariableStore.h"

#include <string>
#include <utility>

namespace velmor {

bool CanSaveGame(const GameSession& session) {
    return session.HasSaveFile() && session.screen;
}

SlotSource CurrentGame(GameSession& session) {
    SlotSource source;
    // The snapshot store, not the live variables, is what a save records.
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
    // Stays false when TrySaveFile fails before the lambda sets it.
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
            // Slots are numbered from 1 and list indices from 0, hence index + 1.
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
    // An empty slot gives no summary, so it cannot be loaded.
    return summary.has_value();
}

namespace {

// The scene and the variables of `game` become the game's; returns the page at which the run
// starts again.
int32_t RestoreGame(GameSession& session, const LoadedSlot& game) {
    session.scene = game.scene;
    TextScript::VariableStore& live = TextScript::LiveVariables();
    // Cleared first, so variables missing from the save do not survive from the game that ran
    // before.
    TextScript::ClearVariables(live);
    for (const SavedVariable& variable : game.variables) {
        TextScript::SetVariable(live, variable.name, variable.value);
    }
    // The snapshot is taken after the restore, so it matches the restored live variables.
    TextScript::SnapshotVariables();
    // Page 0 is the first page of the script, before any page break: the run starts from
    // the first node, as a new game does.
    return game.page > 0 ? game.page : -1;
}

} // namespace

void RememberPageStart(GameSession& session, int32_t page) {
    PageSnapshot snapshot;
    snapshot.game.page = page;
    snapshot.game.scene = session.scene;
    snapshot.game.variables = SavedVariables(TextScript::LiveVariables());
    // The history count at the page's start lets a step back drop the messages added since then.
    snapshot.historyCount = session.records.history.Appended();
    session.pages.PageStarts(std::move(snapshot));
}

std::optional<int32_t> StepBackGame(GameSession& session) {
    std::optional<PageSnapshot> page = session.pages.TakeStepBack();
    if (!page) {
        return std::nullopt;
    }
    session.records.history.DropNewerThan(page->historyCount);
    TraceEvent("back", std::to_string(page->game.page));
    return RestoreGame(session, page->game);
}

std::optional<int32_t> LoadSavedGame(GameSession& session, int slot) {
    if (!session.HasSaveFile()) {
        return -1;
    }
    LoadedSlot loaded;
    if (!TrySaveFile(SaveAction::Load, [&] { loaded = session.Saves().LoadSlot(slot); })) {
        return std::nullopt;
    }
    // The history is cleared only after the slot was read, so a failed load leaves it as it was.
    session.records.history.Clear();
    return RestoreGame(session, loaded);
}

bool ReadGlobalRecords(GameSession& session) {
    GameRecords& records = session.records;
    // data starts from the session's in-memory records, so without a save file the current values
    // carry through unchanged.
    GlobalSaveData data = session.globals;
    // A first start writes the engine's defaults: the names config.xml gave.
    data.common.names = records.names;
    data.common.readPages = records.readPages.Bytes();
    data.common.lastSlot = session.lastSlot;
    if (session.HasSaveFile() &&
        !TrySaveFile(SaveAction::Load, [&] { session.Saves().LoadGlobals(data); })) {
        // Returning before any assignment leaves the session untouched after a failed read.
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
    // session.globals is updated even without a save file, so the records stay in memory for the
    // next ReadGlobalRecords.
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
