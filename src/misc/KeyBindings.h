// The player's bindings: which keyboard keys and controller buttons give each of the
// game's actions, kept in "velmor.ini" one key an action in a readable form
// (`Bind.Skip=LCtrl,RCtrl,pad:rightshoulder`). The keys are device key numbers of
// Platform.h: 1-255 the keyboard, key::kPadFirst on a controller's buttons.
#pragma once

#include "platform/KeyNames.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

class ProfileFile;

enum class Action : int {
    GoOn,       // end the page wait, choose the lit item
    HideWindow, // hide the message window, leave a screen
    Skip,       // held: skip read pages
    Auto,       // auto mode on and off
    Backlog,    // open the backlog
    QuickSave,
    QuickLoad,
    StepBack, // one page back
    FullScreen,
    Quit, // at once, as F12
};
constexpr int kActionCount = 10;

struct ActionInfo {
    std::u16string_view key;     // the settings key after "Bind.": "GoOn", "Skip" ...
    std::u16string_view caption; // as the key settings dialog lists it
};
const ActionInfo& InfoOf(Action action);

using KeyList = std::vector<int>;

class KeyBindings {
public:
    // The bindings of a fresh install: Enter, keypad Enter, Space and A go on; Escape,
    // keypad 0 and B hide the window; both Ctrl keys (and keypad 7 and 9) and the right
    // shoulder skip; X auto, Y backlog, Back quick save, the left shoulder a step back,
    // F12 quit. Ctrl+Z and Alt+Enter stay the window's accelerators besides these.
    static KeyBindings Defaults();

    const KeyList& Keys(Action action) const { return m_keys[static_cast<size_t>(action)]; }
    // The action that holds `key`; none when none does.
    std::optional<Action> ActionOf(int key) const;
    // Gives `key` to `action` in place of its keys of the same kind (keyboard or
    // controller), the keyboard's before the buttons. Refused when another action holds the key:
    // that action is returned and nothing changes.
    std::optional<Action> Rebind(Action action, int key);
    void SetKeys(Action action, KeyList keys) {
        m_keys[static_cast<size_t>(action)] = std::move(keys);
    }

    bool operator==(const KeyBindings&) const = default;

private:
    std::array<KeyList, kActionCount> m_keys;
};

// A list in the file's form, and back: none when a name is unknown or a key repeats.
std::u16string WriteKeyList(const KeyList& keys);
std::optional<KeyList> ParseKeyList(std::u16string_view text);

// The bindings of the settings file, in `section`: an entry that is malformed, or that
// takes another action's key, falls back to its default with a debug line.
KeyBindings ReadKeyBindings(const ProfileFile& profile, std::u16string_view section);
void WriteKeyBindings(ProfileFile& profile, std::u16string_view section, const KeyBindings& b);

} // namespace velmor
