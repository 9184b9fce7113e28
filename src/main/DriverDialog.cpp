/*
 * Builds the driver-choice dialog from a static text, a combo box and OK and cancel buttons.
 * OnOpen fills the combo with the given descriptions, and OnCommand ends the dialog with the
 * chosen index or -1, which ChooseDisplayDriver returns from the platform's run of the dialog.
 */
#include "main/DriverDialog.h"

#include "platform/Platform.h"

namespace velmor {

DriverDialog::DriverDialog(std::vector<std::u16string> descriptions)
    : m_descriptions(std::move(descriptions)) {
    caption = u"ドライバの選択";
    DialogControl text;
    text.id = -1; // static text, as dialogs number it
    text.text = u"このゲームで使用する DirectDraw のドライバを選択して下さい。";
    Add(text);
    DialogControl list;
    list.kind = DialogControl::Kind::Combo;
    list.id = kDriverList;
    // Nothing is selected until OnOpen fills the list; with no descriptions the value stays -1.
    list.value = -1;
    Add(list);
    for (auto [id, label] : {std::pair{kDialogOk, u"OK"}, std::pair{kDialogCancel, u"ｷｬﾝｾﾙ"}}) {
        DialogControl button;
        button.kind = DialogControl::Kind::Button;
        button.id = id;
        button.text = label;
        Add(button);
    }
}

void DriverDialog::OnOpen() {
    DialogControl* list = Control(kDriverList);
    list->items = m_descriptions;
    list->value = m_descriptions.empty() ? -1 : 0;
}

void DriverDialog::OnCommand(int id) {
    if (id == kDialogOk) {
        // A selection outside the list (nothing listed) chooses nothing.
        int chosen = Control(kDriverList)->value;
        // The bounds check keeps a stale or negative value from reaching the caller as an index: a
        // value of 3 with two descriptions ends the dialog with -1.
        bool listed = chosen >= 0 && static_cast<size_t>(chosen) < m_descriptions.size();
        End(listed ? chosen : -1);
    } else if (id == kDialogCancel) {
        End(-1);
    }
}

int ChooseDisplayDriver(const std::vector<std::u16string>& descriptions) {
    DriverDialog dialog(descriptions);
    return GetPlatform().RunDialog(dialog);
}

} // namespace velmor
