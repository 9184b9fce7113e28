/*
 * Drives the save and load dialog. FillList reads every slot summary into m_slots and the list,
 * SelectionChanged keeps the comment box, the preview and, in load mode, the buttons in step with
 * the selected line, and each button works on the database through TrySaveFile. Close stores the
 * result in m_chosen before ending the dialog, and that is how OpenSaveLoadDialog learns it. List
 * indices start at 0 and database slots at 1, so each database call passes index + 1.
 */
#include "script/dialogs/SaveLoadDialog.h"

#include "dxdraw/DxSurface32.h"
#include "lib/Format.h"
#include "lib/Text.h"
#include "lib/WinTypes.h"
#include "platform/Platform.h"
#include "script/core/GameSession.h"
#include "script/dialogs/DialogControls.h"
#include "script/story/GameSaves.h"

#include <algorithm>
#include <cstdio>

namespace velmor {

namespace {

// The surface's pixel at (x, y) as 0x00RRGGBB (its bytes are B, G, R, T).
uint32_t ColourAt(const DxDraw::DxSurface32& surface, int32_t x, int32_t y) {
    const uint8_t* p = surface.GetPixelAddress(x, y);
    // The fourth byte is ignored; bytes 0x10, 0x20, 0x30 give 0x302010.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
}

} // namespace

std::u16string SaveSlotLine(int slot, bool marked, const std::optional<SlotSummary>& summary) {
    const char marker = marked ? '>' : ' ';
    char line[128];
    // An empty slot shows 32 dashes in the comment column. A damaged one keeps the dashed date and
    // time but has an empty comment followed by "（壊れたデータ）". %02d writes slot 7 as "07".
    if (!summary || summary->damaged) {
        std::snprintf(line, sizeof line, "%c%02d ----/--/-- --:--:-- %s", marker, slot,
                      summary ? "" : "--------------------------------");
        return Cp932ToUtf16Lenient(line) + (summary ? u"（壊れたデータ）" : u"");
    }
    const SYSTEMTIME& t = summary->time;
    // The comment is Shift-JIS, padded by bytes, so the columns line up in a fixed-pitch
    // face where a two-byte character is twice as wide.
    std::snprintf(line, sizeof line, "%c%02d %04d/%02d/%02d %02d:%02d:%02d %-30s ", marker, slot,
                  t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, summary->title.c_str());
    return Cp932ToUtf16Lenient(line);
}

std::u16string SaveComment(std::u16string_view text) {
    const std::string bytes = SaveTitleBytes(text);
    // Walks the bytes one character at a time, two bytes at a Shift-JIS lead byte. For example, 31
    // single bytes followed by a two-byte character keep 31 bytes, because the character would not
    // fit whole in kCommentBytes 32.
    size_t kept = 0;
    while (kept < bytes.size()) {
        const size_t width = IsSjisLeadByte(static_cast<unsigned char>(bytes[kept])) ? 2 : 1;
        if (kept + width > SaveLoadDialog::kCommentBytes) {
            break;
        }
        kept += width;
    }
    return Cp932ToUtf16Lenient(std::string_view(bytes).substr(0, kept));
}

SaveLoadDialog::SaveLoadDialog(Mode mode, SaveDatabase& db, int marked, const SlotSource* source)
    : m_mode(mode), m_db(db), m_marked(marked), m_source(source) {
    using namespace dialog;
    caption = mode == Mode::Load ? u"ロード" : u"セーブ";
    // Over the columns of a slot's line: ">01 2026/12/17 12:34:56 comment".
    Add(Header(u"スロット", 0));
    Add(Header(u"更新日時", 4));
    Add(Header(u"コメント", 24));
    Add(Of(DialogControl::Kind::List, kList));
    Add(Caption(u"コメント入力"));
    Add(Edit(kComment, kCommentChars));
    if (mode == Mode::Load) {
        Add(Button(kAmend, u"修正"));
    }
    Add(Button(kDelete, u"削除(&D)"));
    DialogControl preview = Of(DialogControl::Kind::Picture, kPreview);
    preview.width = kPreviewWidth;
    preview.height = kPreviewHeight;
    // The preview starts with every pixel gray.
    preview.pixels.assign(size_t(kPreviewWidth) * kPreviewHeight, kGray);
    Add(std::move(preview));
    Add(Button(kDialogOk, mode == Mode::Load ? u"&OK" : u"セーブ"));
    Add(Button(kDialogCancel, u"ｷｬﾝｾﾙ"));
}

void SaveLoadDialog::OnOpen() {
    if (!FillList()) {
        // Close(kCancelled) also sets m_chosen, so Chosen reports a cancel.
        Close(kCancelled); // a file that cannot be read has been told
        return;
    }
    DialogControl& list = Must(kList);
    // A marked index outside 0..98 preselects nothing, and SelectionChanged then returns at once.
    list.value = m_marked >= 0 && m_marked < SaveDatabase::kSlotCount ? m_marked : -1;
    SelectionChanged();
    m_commentFocus = false;
}

bool SaveLoadDialog::FillList() {
    if (!TrySaveFile(SaveAction::Load,
                     [this] { m_slots = m_db.ListSlots(SaveDatabase::kSlotCount); })) {
        return false;
    }
    DialogControl& list = Must(kList);
    list.items.clear();
    for (int i = 0; i < SaveDatabase::kSlotCount; ++i) {
        // Line i shows slot i + 1 and carries the marker when i equals m_marked.
        list.items.push_back(SaveSlotLine(i + 1, i == m_marked, m_slots[size_t(i)]));
    }
    return true;
}

int SaveLoadDialog::Selected() {
    const int value = Must(kList).value;
    // Any out-of-range value, including -1 for no selection, gives -1.
    return value >= 0 && value < SaveDatabase::kSlotCount ? value : -1;
}

bool SaveLoadDialog::HasSave(int index) const {
    // The size check covers an m_slots shorter than the list, as it is before the first read.
    return index >= 0 && size_t(index) < m_slots.size() && m_slots[size_t(index)].has_value();
}

bool SaveLoadDialog::Damaged(int index) const {
    return HasSave(index) && m_slots[size_t(index)]->damaged;
}

bool SaveLoadDialog::ChooseToLoad(int index) {
    if (!HasSave(index)) {
        return false;
    }
    if (Damaged(index)) {
        TellDamagedSlot(index); // the dialog stays for another slot
        return false;
    }
    // The chosen list index becomes the dialog's result.
    Close(index);
    return true;
}

std::u16string SaveLoadDialog::Comment() {
    return SaveComment(Must(kComment).text);
}

void SaveLoadDialog::SelectionChanged() {
    const int index = Selected();
    if (index < 0) {
        return;
    }
    const bool saved = HasSave(index);
    const bool damaged = Damaged(index);
    // An empty or damaged slot clears the comment box.
    Must(kComment).text = saved && !damaged ? m_slots[size_t(index)]->Title() : std::u16string();
    if (m_mode == Mode::Load) {
        // Only load mode greys buttons; in save mode OK on an empty slot saves, and Delete checks
        // for a save itself.
        Must(kDialogOk).enabled = saved;
        Must(kAmend).enabled = saved && !damaged; // its header has no comment to change
        Must(kDelete).enabled = saved;
    }
    // Passes the slot number, with 0 standing for a gray preview only.
    ShowPreview(saved && !damaged ? index + 1 : 0);
}

// The thumbnail of `slot` in the preview's top-left corner; gray without one (slot 0).
void SaveLoadDialog::ShowPreview(int slot) {
    DialogControl& preview = Must(kPreview);
    // The preview is reset to gray before the read, so a failed read or a missing picture leaves
    // it gray.
    preview.pixels.assign(preview.pixels.size(), kGray);
    if (slot <= 0) {
        return;
    }
    SlotThumbnail thumbnail;
    if (!TrySaveFile(SaveAction::Load, [&] { thumbnail = m_db.ReadSlotThumbnail(slot); })) {
        return;
    }
    ComPtr<DxDraw::DxSurface32> picture = thumbnail.MakeSurface();
    if (!picture) {
        return;
    }
    // The absolute value of the height is used, so a negative height draws the same number of
    // rows.
    const int32_t height = picture->GetHeight() < 0 ? -picture->GetHeight() : picture->GetHeight();
    // Only the overlap with the 140×105 preview is copied; a larger picture is clipped, and a
    // smaller one leaves gray at the right and the bottom.
    const int32_t w = std::min(picture->GetWidth(), preview.width);
    const int32_t h = std::min(height, preview.height);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            preview.pixels[size_t(y) * size_t(preview.width) + size_t(x)] =
                ColourAt(*picture, x, y);
        }
    }
}

void SaveLoadDialog::OnChange(int id) {
    if (id == kList) {
        SelectionChanged();
    }
}

void SaveLoadDialog::OnFocus(int id, bool focused) {
    if (id == kComment && m_mode == Mode::Load) {
        // Focus is tracked only in load mode, so in save mode OK always saves.
        m_commentFocus = focused;
    }
}

void SaveLoadDialog::OnDoubleClick(int id) {
    if (id == kList && m_mode == Mode::Load) {
        ChooseToLoad(Selected());
    }
}

void SaveLoadDialog::OnCommand(int id) {
    switch (id) {
    case kDialogOk:
        // In load mode, whether OK loads or stores the comment depends on m_commentFocus.
        m_mode == Mode::Save ? Save() : LoadOrAmend();
        break;
    case kAmend:
        if (m_mode == Mode::Load) {
            Amend();
        }
        break;
    case kDelete:
        Delete();
        break;
    case kDialogCancel:
        Close(kCancelled);
        break;
    default:
        break;
    }
}

void SaveLoadDialog::Close(int index) {
    // m_chosen is set before End, so Chosen still holds the result after RunDialog returns.
    m_chosen = index;
    End(index);
}

void SaveLoadDialog::Save() {
    const int index = Selected();
    // Saving needs a selected line and a source; without a source this does nothing.
    if (index < 0 || !m_source) {
        return;
    }
    const int slot = index + 1;
    // Confirmation is asked only when the slot already holds a save, damaged ones included.
    if (HasSave(index) &&
        GetPlatform().MessageBox(Format(u"%d番のデータに上書きしてもよろしいですか？", slot),
                                 u"上書き", mb::kYesNo) != IDYES) {
        return;
    }
    // A save the database refuses (the variables do not fit) was told to the player there,
    // and a file that cannot be written is told here; the dialog stays, so another slot or
    // cancel can follow, and the game is where it was.
    bool saved = false;
    // saved starts false, so if the lambda does not complete inside TrySaveFile the dialog stays
    // open.
    TrySaveFile(SaveAction::Save, [&] { saved = m_db.SaveSlot(slot, Comment(), *m_source); });
    if (saved) {
        Close(index);
    }
}

void SaveLoadDialog::LoadOrAmend() {
    if (m_commentFocus) {
        Amend();
        m_commentFocus = false; // the list takes the keyboard again
        return;
    }
    ChooseToLoad(Selected());
}

void SaveLoadDialog::Amend() {
    const int index = Selected();
    // Damaged slots are refused here, matching the greyed "修正" button.
    if (index < 0 || Damaged(index)) {
        return;
    }
    TrySaveFile(SaveAction::Save, [&] { m_db.SetTitle(index + 1, Comment()); });
    FillList();
    // The same index is selected again, and SelectionChanged reloads the comment from the
    // refreshed summaries.
    Must(kList).value = index;
    SelectionChanged();
}

void SaveLoadDialog::Delete() {
    const int index = Selected();
    if (!HasSave(index)) {
        return;
    }
    if (GetPlatform().MessageBox(Format(u"%d番のデータを削除してもよろしいですか？", index + 1),
                                 u"削除", mb::kYesNo) != IDYES) {
        return;
    }
    TrySaveFile(SaveAction::Save, [&] { m_db.DeleteSlot(index + 1); });
    // The list is reread so the deleted slot shows as dashes.
    FillList();
    // The refilled list has no selection: the comment and the preview stay as they were.
    Must(kList).value = -1;
    SelectionChanged();
}

int OpenSaveLoadDialog(GameSession& session, SaveLoadDialog::Mode mode) {
    const bool save = mode == SaveLoadDialog::Mode::Save;
    // Without a save file, or when saving is asked for and CanSaveGame refuses, the result is
    // kCancelled and no dialog opens.
    if (!session.HasSaveFile() || (save && !CanSaveGame(session))) {
        return SaveLoadDialog::kCancelled;
    }
    // `source` is a local variable; the dialog keeps only a pointer to it, which stays valid
    // through RunDialog.
    const SlotSource source = CurrentGame(session);
    SaveLoadDialog dialog(mode, session.Saves(), session.lastSlot, save ? &source : nullptr);
    GetPlatform().RunDialog(dialog);
    const int chosen = dialog.Chosen();
    // Only a save updates lastSlot; a load leaves it as it was.
    if (save && chosen != SaveLoadDialog::kCancelled) {
        session.lastSlot = chosen;
    }
    return chosen;
}

} // namespace velmor
