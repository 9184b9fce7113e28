// Dialog 110, "セーブ" and "ロード": the 99 save slots in a list, one line each with the
// save time and the player's comment, the selected slot's thumbnail, and the buttons that
// save into a slot, load one, change a slot's comment or delete a slot. Every change goes
// to the save database at once, each in its own transaction, so the file is closed again
// before the dialog returns.
#pragma once

#include "platform/DialogModel.h"
#include "script/saves/SaveDatabase.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class SaveLoadDialog : public DialogModel {
public:
    enum class Mode { Save = 0, Load = 1 };

    static constexpr int kList = 1021;
    static constexpr int kComment = 1023;
    static constexpr int kAmend = 1024; // "修正": load mode only
    static constexpr int kDelete = 1025;
    static constexpr int kPreview = 1058;
    // The comment box takes this many characters; the slot keeps this many bytes of them.
    static constexpr int kCommentChars = 32;
    static constexpr size_t kCommentBytes = 32;
    static constexpr int kPreviewWidth = 140;
    static constexpr int kPreviewHeight = 105;
    static constexpr uint32_t kGray = 0x808080; // the preview without a picture
    // What the dialog ends with when it was cancelled; otherwise the list index chosen.
    static constexpr int kCancelled = -1;

    // `marked`: the list index of the slot last saved into, preselected and marked ">"
    // (-1: none). `source`: what a save records (save mode; not owned, it must outlive
    // the dialog).
    SaveLoadDialog(Mode mode, SaveDatabase& db, int marked, const SlotSource* source = nullptr);

    void OnOpen() override;
    void OnCommand(int id) override;
    void OnChange(int id) override;
    // The comment box took or lost the keyboard (load mode only): while it has it, OK
    // stores the comment as "修正" does instead of loading.
    void OnFocus(int id, bool focused) override;
    // In load mode a double click on a saved slot's line loads it.
    void OnDoubleClick(int id) override;

    // The list index chosen, or kCancelled.
    int Chosen() const { return m_chosen; }

private:
    // Reads the slots into the list; false when the file could not be read (told).
    bool FillList();
    // Fills the comment box and the preview for the selected line and, in load mode,
    // opens or closes the buttons that need a save.
    void SelectionChanged();
    void ShowPreview(int slot);
    void Save();
    void LoadOrAmend();
    void Amend();
    void Delete();
    void Close(int index);
    // The selected list index, or -1.
    int Selected();
    bool HasSave(int index) const;
    bool Damaged(int index) const;
    // Ends the dialog on the slot at `index` for a load; a slot that is empty is passed
    // over, and one that is damaged is refused with a box.
    bool ChooseToLoad(int index);
    std::u16string Comment();

    Mode m_mode;
    SaveDatabase& m_db;
    int m_marked;
    const SlotSource* m_source;
    std::vector<std::optional<SlotSummary>> m_slots; // as the list shows them
    bool m_commentFocus = false;
    int m_chosen = kCancelled;
};

// The list line of `slot` (1 to 99): the marker (">" or a space), the slot number, and the
// save time and the comment padded to 30 bytes, or dashes for an empty slot.
std::u16string SaveSlotLine(int slot, bool marked, const std::optional<SlotSummary>& summary);

// The comment as a slot keeps it: at most kCommentBytes of Shift-JIS, cut before a
// character that would not fit whole.
std::u16string SaveComment(std::u16string_view text);

class GameSession;

// Runs the dialog over the session's save file in `mode` with the last slot preselected;
// the list index chosen, or kCancelled. A save made in it becomes the last slot. Saving
// needs a game on screen: without one (or without a save file) the dialog does not open.
int OpenSaveLoadDialog(GameSession& session, SaveLoadDialog::Mode mode);

} // namespace velmor
