/*
 * Edits the protagonist's two names in boxes prefilled from a copy of the records' names, and
 * writes them back through SetName only when the dialog ends on OK.
 */
#include "script/dialogs/NameDialog.h"

#include "platform/Platform.h"
#include "script/core/GameRecords.h"
#include "script/dialogs/DialogControls.h"

namespace velmor {

NameDialog::NameDialog(const std::array<std::u16string, 2>& names) : m_names(names) {
    using namespace dialog;
    caption = u"主人公名変更";
    Add(Caption(u"姓"));
    Add(Edit(kFirst, kLimit));
    Add(Caption(u"名"));
    Add(Edit(kSecond, kLimit));
    Add(Button(kDialogOk, u"OK"));
    Add(Button(kDialogCancel, u"キャンセル"));
}

void NameDialog::OnOpen() {
    Must(kFirst).text = m_names[0];
    Must(kSecond).text = m_names[1];
}

std::array<std::u16string, 2> NameDialog::Names() {
    return {Must(kFirst).text, Must(kSecond).text};
}

void NameDialog::OnCommand(int id) {
    if (id == kDialogOk) {
        // OK while either box is empty does nothing, so the dialog stays open without any message.
        if (!Must(kFirst).text.empty() && !Must(kSecond).text.empty()) {
            End(kDialogOk);
        }
    } else if (id == kDialogCancel) {
        End(kDialogCancel);
    }
}

void OpenNameDialog(GameRecords& records) {
    NameDialog dialog(records.names);
    if (GetPlatform().RunDialog(dialog) != kDialogOk) {
        return;
    }
    const std::array<std::u16string, 2> names = dialog.Names();
    // Index 0 is the "姓" box and index 1 is the "名" box.
    records.SetName(0, names[0]);
    records.SetName(1, names[1]);
}

} // namespace velmor
