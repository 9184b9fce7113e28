// The save file "save.dat" in the data folder: an SQLite database with the global records
// (last slot, the player's names, the read pages, the unlocked scenes and album pictures)
// and one row per save slot (a fixed-size header with the thumbnail and the scene, and the
// saved variables).
//
// Every access is a short scope that opens the file, wraps its work in one transaction and
// closes the file again, so the file is never held open while the game runs. Scopes nest:
// a composite operation (QuickSave calling SaveSlot, SaveSlot calling the row operations)
// shares one connection and one transaction, committed when the outermost scope leaves, so
// a process that dies halfway leaves the file as it was before the operation.
//
// Slots are numbered 1 to 99 (the slot list shows them); 91 to 99 also form the quick-save
// ring, 91 the newest; 100 is used only inside a quick save while the ring turns.
//
// Errors are ExceptionHandleT with the source "script/scr_gui" and the connection's message;
// the transaction of a failed operation is rolled back.
#pragma once

#include "archive/IArchive.h"
#include "dxdraw/DxSurface.h"
#include "lib/ComPtr.h"
#include "lib/SQLite3.h"
#include "lib/WinTypes.h"
#include "misc/Error.h"
#include "script/saves/SaveRecords.h"
#include "script/saves/SaveThumbnail.h"
#include "script/saves/SceneState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmor {

namespace TextScript {
class VariableStore;
}

// What the game keeps between runs besides the slots: COMMON, SCENE and ALBUM.
struct GlobalSaveData {
    CommonRecord common;
    std::vector<std::u16string> scenes; // unlocked scene-replay entries, in list order
    std::vector<std::u16string> album;  // unlocked album pictures, in list order

    bool operator==(const GlobalSaveData&) const = default;
};

// What a save records of the running game.
struct SlotSource {
    int32_t page = 0; // the last page break passed: the load resumes there
    SceneState scene; // background, characters, music and effects
    const TextScript::VariableStore* variables = nullptr; // the page's snapshot; none: empty
    IArchive* pictures = nullptr;       // where the "thumb/" pictures are looked for
    DxDraw::DxSurface* frame = nullptr; // the composed screen; none: no thumbnail
};

// What a load hands to the game's restore.
struct LoadedSlot {
    int32_t page = 0; // the page at which the script restarts
    SceneState scene;
    std::vector<SavedVariable> variables; // in the order they were saved
};

class SaveDatabase {
public:
    static constexpr int kSlotCount = 99;
    static constexpr int kQuickFirst = 91;
    static constexpr int kQuickLast = 99;
    static constexpr int kQuickTurn = 100;

    enum class Global { Scene, Album, Common };

    // The database "save.dat" in `folder` (no trailing "/" needed).
    explicit SaveDatabase(const std::string& folder);
    SaveDatabase(const SaveDatabase&) = delete;
    SaveDatabase& operator=(const SaveDatabase&) = delete;
    ~SaveDatabase();

    const std::string& Path() const { return m_path; }
    // The clock of the save time; the local time unless a test sets its own.
    void SetClock(std::function<SYSTEMTIME()> clock) { m_clock = std::move(clock); }
    // How long an operation waits for another program's lock on the file before it fails;
    // SQLite3::kDefaultBusyLimitMs unless a test sets its own.
    void SetBusyLimitMs(int ms) { m_busyLimitMs = ms; }

    // --- scopes ---
    // Opens the file and begins the transaction at the outermost level. Raises "セーブファイル
    // を開けません" when the file cannot be opened or created (nothing stays open).
    void Enter();
    // Commits and closes at the outermost level. Raises when the commit fails, or when an
    // inner scope was abandoned: the whole transaction is then rolled back.
    void Leave();
    // Leaves a scope because its work failed: the outermost level rolls back and closes.
    void Abandon() noexcept;
    int Depth() const { return m_nDepth; }

    // Enters at construction; leaves with Leave(), or abandons when destroyed without it
    // (an exception passing).
    class Scope {
    public:
        explicit Scope(SaveDatabase& db) : m_db(db) { db.Enter(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() {
            if (!m_left) {
                m_db.Abandon();
            }
        }
        void Leave() {
            m_left = true;
            m_db.Leave();
        }

    private:
        SaveDatabase& m_db;
        bool m_left = false;
    };

    // --- the global records ---
    // At the start of each script run: reads the globals into `data`. On the first run
    // (no file, or a file without the tables) it creates the tables and the three rows and
    // writes `data`, the engine's defaults, in the same transaction. A file that SQLite
    // finds damaged or that is not a save file is moved aside to
    // "save.dat.broken-<date>-<time>" (with its journal), the player is told, and a new one
    // is made the same way.
    void LoadGlobals(GlobalSaveData& data);
    // When a script run ends: writes COMMON, SCENE and ALBUM.
    void SaveGlobals(const GlobalSaveData& data);

    // --- slots ---
    // Saves the game into slot `n` with `title` (the player's comment; Shift-JIS in the
    // file, 35 bytes at most). False, with nothing written and the player told, when the
    // variables do not fit in the slot's 65,536 bytes.
    bool SaveSlot(int n, std::u16string_view title, const SlotSource& source);
    // Reads slot `n` for the restore. Raises when the slot is missing or its header is not
    // 65,796 bytes.
    LoadedSlot LoadSlot(int n);
    // Saves into slot 91 after moving 91-98 one place up (99 is dropped), in one
    // transaction. False as SaveSlot; the ring is then left as it was.
    bool QuickSave(const SlotSource& source);
    // The list index (slot number - 1) of the newest quick save, or -1 when there is none.
    int FindNewestQuickSave();
    // The title and save time of slot `n`, or none for an empty slot; a slot whose header
    // is not one is marked damaged.
    std::optional<SlotSummary> ReadSlotSummary(int n);
    // The thumbnail of slot `n` (zeros for an empty or damaged slot: no picture).
    SlotThumbnail ReadSlotThumbnail(int n);
    // The summaries of slots 1 to `count` in one transaction; none for an empty slot.
    std::vector<std::optional<SlotSummary>> ListSlots(int count = kSlotCount);

    // --- row operations (each in its own scope) ---
    bool SlotExists(int n);
    // The whole header of slot `n`; raises when the slot is missing or the header is not
    // 65,796 bytes.
    std::vector<uint8_t> ReadHeader(int n);
    // Updates or inserts the slot's header (exactly 65,796 bytes).
    bool WriteHeader(int n, const std::vector<uint8_t>& header);
    // Replaces the title of an existing slot; an empty slot is left alone. A header that is
    // not 65,796 bytes is a damaged slot and is asserted, not changed.
    void SetTitle(int n, std::u16string_view title);
    void ClearBacklog(int n);
    void WriteValues(int n, const std::vector<uint8_t>& valueData);
    std::vector<SavedVariable> ReadValues(int n);
    void RenumberSlot(int from, int to);
    void DeleteSlot(int n);
    void WriteGlobal(Global which, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> ReadGlobal(Global which);

private:
    class Query;
    friend class Query;

    // Raises the error of a failed call at `line`, with the connection's message.
    [[noreturn]] void Fail(int line) const;
    [[noreturn]] void Fail(int line, std::u16string_view message) const;
    // SaveSlot without its trace: whether the variables fitted.
    bool WriteSlot(int n, std::u16string_view title, const SlotSource& source);
    std::vector<uint8_t> ReadHeaderRow(int n, int line);
    // The state of the open file as LoadGlobals finds it: a save file, an empty file, or
    // one that is not ours or is damaged. A save file whose global records are doubled or
    // missing is mended on the way. A probe that fails for another cause (the disk, the
    // memory, another process's lock) raises: a good file is never moved aside for it.
    enum class FileState { Ready, Empty, Broken };
    FileState CheckFile();
    // Keeps the newest of each global record and makes those that are missing.
    void MendGlobals();
    void CreateTables();
    void InsertGlobals(const std::vector<const char16_t*>& names);
    void MoveAside();

    std::string m_folder;
    std::string m_path;
    int32_t m_nDepth = 0;
    bool m_bFailed = false; // an inner scope of the open transaction was abandoned
    ComPtr<SQLite3> m_pDB;
    std::function<SYSTEMTIME()> m_clock;
    int m_busyLimitMs = SQLite3::kDefaultBusyLimitMs;
};

// The local time as the save header records it.
SYSTEMTIME LocalSystemTime();

// What the player was doing when the save file failed.
enum class SaveAction { Save, Load };
// Tells the player in a box that the save file failed, and why, in one line:
// "セーブできませんでした。" (or "ロードできませんでした。") and the file's own reason. The
// game goes on where it was.
void TellSaveFailure(SaveAction action, const ExceptionHandleT& error);
// Tells the player in a box that the slot at list index `index` is damaged and cannot be
// loaded.
void TellDamagedSlot(int index);
// Runs `operation` on the save file: true when it went through; an error of the file is
// told (TellSaveFailure) and gives false. The quit marker passes on.
template <typename Operation> bool TrySaveFile(SaveAction action, Operation&& operation) {
    try {
        operation();
        return true;
    } catch (const ExceptionHandleT& error) {
        if (error.IsQuit()) {
            throw;
        }
        TellSaveFailure(action, error);
        return false;
    }
}

} // namespace velmor
