// "キー設定": the keys and controller buttons of the game's actions. The list shows each
// action with its keys and buttons; the player chooses an action, presses the new key or
// button in the key field and chooses "変更". A key another action holds is refused with a
// box that names that action; "Default" puts back the bindings of a fresh install. The
// dialog works on a copy of the bindings, which the game takes over only on OK.
#pragma once

#include "misc/KeyBindings.h"
#include "platform/DialogModel.h"

#include <string>

namespace velmor {

class KeySettingsDialog : public DialogModel {
public:
    static constexpr int kActions = 1080; // the list: an action a line (an index of Action)
    static constexpr int kKey = 1081;     // the key field: the key or button to bind
    static constexpr int kChange = 1082;  // "変更"
    static constexpr int kDefault = 1083; // "Default"

    // Where the list's columns start, in fixed-pitch characters (a Japanese one is two).
    static constexpr int kKeysColumn = 18;
    static constexpr int kButtonsColumn = 44;

    explicit KeySettingsDialog(const KeyBindings& bindings);

    void OnOpen() override;
    // "変更" gives the field's key to the chosen action in place of its keys of that kind
    // (a key, or a button); "Default" restores the defaults; OK and cancel end.
    void OnCommand(int id) override;
    // Choosing an action or a key greys or enables "変更".
    void OnChange(int id) override;

    const KeyBindings& Bindings() const { return m_copy; }

private:
    void ShowLines();
    void Change();

    KeyBindings m_copy;
};

// The list's line of `action` in `bindings`: its caption, its keys and its buttons in
// columns.
std::u16string KeySettingsLine(const KeyBindings& bindings, Action action);

// Takes over the bindings the dialog ended with OK on, tracing "setting Bind.X VALUE" for
// each action whose keys changed; the settings file gets them with the other settings.
void TakeKeyBindings(const KeyBindings& bindings);

// Runs the dialog over the bindings of the settings and keeps what OK confirms.
void OpenKeySettings();

} // namespace velmor
