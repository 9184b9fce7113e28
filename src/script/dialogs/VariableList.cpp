/*
 * Builds read-only list dialogs: a title, a list control filled with prepared lines, and OK. The
 * constructor lays out the controls and OnOpen fills the list. VariableLines turns each entry of a
 * variable store into a "name : value" line. The two Make functions pair a title with either those
 * lines or the names of a scene list.
 */
#include "script/dialogs/VariableList.h"

#include "lib/Format.h"
#include "script/core/NameList.h"
#include "script/dialogs/DialogControls.h"
#include "textscript/VariableStore.h"

#include <utility>

namespace velmor {

VariableList::VariableList(std::u16string title, std::vector<std::u16string> lines)
    : m_lines(std::move(lines)) {
    using namespace dialog;
    caption = std::move(title);
    // The menus' face, a Japanese gothic of fixed pitch, keeps the names aligned.
    Add(Of(DialogControl::Kind::List, kList));
    Add(Button(kDialogOk, u"OK"));
}

void VariableList::OnOpen() {
    // The lines are kept from the constructor and put into the list only when the dialog opens.
    Must(kList).items = m_lines;
}

std::vector<std::u16string> VariableLines(const TextScript::VariableStore& store) {
    using TextScript::VariableRecord;
    std::vector<std::u16string> lines;
    for (auto [key, record] : store) {
        const std::u16string_view name = record.name;
        if (record.type == VariableRecord::kInteger) {
            // "%8s" right-aligns names to eight characters, so a variable FLAG with 3 reads "
            // FLAG : 3"; longer names are not cut.
            lines.push_back(Format(u"%8s : %d", name, record.value));
        } else {
            // Any type other than integer is shown as its text.
            lines.push_back(Format(u"%8s : %s", name, std::u16string_view(record.text)));
        }
    }
    return lines;
}

VariableList MakeVariableList(const TextScript::VariableStore& store) {
    return VariableList(u"変数一覧", VariableLines(store));
}

VariableList MakeSceneFlagList(const NameList& scenes) {
    return VariableList(u"シーン再生フラグ一覧", scenes.Names());
}

} // namespace velmor
