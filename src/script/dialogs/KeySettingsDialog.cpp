/*
 * Builds the key settings dialog over a copy of the bindings, shows each action as a three-column
 * line, and lets "変更" and "Default" change only that copy. OnOpen fills the list and sets the
 * state of "変更" through OnChange, and each successful rebind or reset refills the whole list from
 * the copy. OpenKeySettings runs the dialog and, on OK, hands the copy to TakeKeyBindings, which
 * traces each action whose key list differs from the live one and then replaces the live bindings
 * as a whole.
 */
#include "script/dialogs/KeySettingsDialog.h"

#include "lib/Text.h"
#include "misc/Settings.h"
#include "platform/Platform.h"
#include "script/core/ScriptTrace.h"
#include "script/dialogs/DialogControls.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace velmor {

namespace {

constexpr std::u16string_view kCaption = u"キー設定";

// The width of `text` in fixed-pitch columns: a character outside ASCII takes two.
int Columns(std::u16string_view text) {
    int columns = 0;
    for (char16_t c : text) {
        // Each UTF-16 unit below 0x80 counts one column and any other unit two, so "動作" is 4
        // columns and "Up" is 2.
        columns += c < 0x80 ? 1 : 2;
    }
    return columns;
}

// `text` padded with spaces to `column`, and one space at least.
std::u16string PadTo(std::u16string text, int column) {
    // For example, a 4-column caption padded to kKeysColumn 18 gets 14 spaces; a text already at
    // or past the column still gets one space, so the columns never run together.
    const int fill = std::max(1, column - Columns(text));
    return text + std::u16string(static_cast<size_t>(fill), u' ');
}

// Keeps, in their order, the keys for which IsPadKey equals `pads`: false gives the keys column,
// true the buttons column.
KeyList KeysOfKind(const KeyList& keys, bool pads) {
    KeyList out;
    std::copy_if(keys.begin(), keys.end(), std::back_inserter(out),
                 [&](int k) { return IsPadKey(k) == pads; });
    return out;
}

} // namespace

std::u16string KeySettingsLine(const KeyBindings& bindings, Action action) {
    const KeyList& keys = bindings.Keys(action);
    std::u16string line =
        PadTo(std::u16string(InfoOf(action).caption), KeySettingsDialog::kKeysColumn);
    // The line so far, caption and keys together, is padded to kButtonsColumn, so a long key list
    // pushes the buttons to the right by one space instead of overlapping them.
    line = PadTo(line + WriteKeyList(KeysOfKind(keys, false)), KeySettingsDialog::kButtonsColumn);
    line += WriteKeyList(KeysOfKind(keys, true));
    // On a line made only of spaces, npos + 1 wraps to 0 and the whole line is erased.
    line.erase(line.find_last_not_of(u' ') + 1); // an action without buttons, or without any
    return line;
}

KeySettingsDialog::KeySettingsDialog(const KeyBindings& bindings) : m_copy(bindings) {
    using namespace dialog;
    caption = std::u16string(kCaption);
    Add(Header(u"動作", 0));
    Add(Header(u"キー", kKeysColumn));
    Add(Header(u"ボタン", kButtonsColumn));
    Add(Of(DialogControl::Kind::List, kActions));
    Add(Caption(u"新しいキー"));
    Add(Of(DialogControl::Kind::Key, kKey));
    Add(Button(kChange, u"変更"));
    Add(Button(kDefault, u"Default"));
    Add(Button(kDialogOk, u"OK"));
    Add(Button(kDialogCancel, u"キャンセル"));
}

void KeySettingsDialog::OnOpen() {
    ShowLines();
    // Calling OnChange with the list's id sets the opening enabled state of "変更" by the same rule
    // that later selections use.
    OnChange(kActions);
}

void KeySettingsDialog::ShowLines() {
    DialogControl& list = Must(kActions);
    list.items.clear();
    for (int a = 0; a < kActionCount; ++a) {
        list.items.push_back(KeySettingsLine(m_copy, static_cast<Action>(a)));
    }
}

void KeySettingsDialog::OnChange(int id) {
    (void)id;
    const int chosen = Must(kActions).value;
    // "変更" needs an action index in range and a nonzero value in the key field.
    Must(kChange).enabled = chosen >= 0 && chosen < kActionCount && Must(kKey).value != 0;
}

void KeySettingsDialog::OnCommand(int id) {
    switch (id) {
    case kChange:
        Change();
        break;
    case kDefault:
        // Only the copy is reset; the live bindings stay as they are until OK reaches
        // TakeKeyBindings.
        m_copy = KeyBindings::Defaults();
        ShowLines();
        break;
    default:
        DialogModel::OnCommand(id);
        break;
    }
}

void KeySettingsDialog::Change() {
    const int chosen = Must(kActions).value;
    const int k = Must(kKey).value;
    // The range is checked again and IsBindableKey is added, so a key that cannot be bound does
    // nothing and shows no message.
    if (chosen < 0 || chosen >= kActionCount || !IsBindableKey(k)) {
        return;
    }
    const auto action = static_cast<Action>(chosen);
    // An action that Rebind returns already holds k. The box names that action and the list is not
    // refreshed.
    if (std::optional<Action> holder = m_copy.Rebind(action, k)) {
        GetPlatform().MessageBox(u"「" + KeyName(k) + u"」は「" +
                                     std::u16string(InfoOf(*holder).caption) +
                                     u"」に割り当てられています。",
                                 kCaption, mb::kOk | mb::kIconWarning);
        return;
    }
    ShowLines();
}

void TakeKeyBindings(const KeyBindings& bindings) {
    KeyBindings& live = GetSettings().bindings;
    for (int a = 0; a < kActionCount; ++a) {
        const auto action = static_cast<Action>(a);
        // Only actions whose key lists differ are traced; the whole set is assigned after the loop
        // in every case.
        if (bindings.Keys(action) != live.Keys(action)) {
            TraceEvent("setting", "Bind." + Utf16ToUtf8(InfoOf(action).key) + " " +
                                      Utf16ToUtf8(WriteKeyList(bindings.Keys(action))));
        }
    }
    live = bindings;
}

void OpenKeySettings() {
    KeySettingsDialog dialog(GetSettings().bindings);
    // Any other result, such as cancel, leaves the settings untouched.
    if (GetPlatform().RunDialog(dialog) == kDialogOk) {
        TakeKeyBindings(dialog.Bindings());
    }
}

} // namespace velmor
