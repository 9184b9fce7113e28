// The window's menu bar as data: items by command id with their texts, check marks
// and greying. The game changes it; the SDL backend draws it as the menu bar and turns
// a chosen item into a command message; the headless backend answers "menu ID" from it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

struct MenuItem {
    int command = 0;         // the command a chosen item sends; 0 for a submenu or separator
    std::u16string text;     // "&" marks the access key, as in "終了(&X)"
    std::u16string shortcut; // the accelerator's keys shown beside the text ("Ctrl+Z"), if any
    bool enabled = true;
    bool checked = false;
    bool separator = false;
    std::vector<MenuItem> items; // a submenu's items; empty for a plain item
};

class MenuModel {
public:
    // The top-level menus, left to right.
    std::vector<MenuItem>& TopLevel() { return m_top; }
    const std::vector<MenuItem>& TopLevel() const { return m_top; }

    // The item that sends `command`, searched through every submenu; none when no item
    // sends it.
    MenuItem* Find(int command);
    const MenuItem* Find(int command) const;

    // Each returns false when no item sends `command`.
    bool Enable(int command, bool enabled);
    bool Check(int command, bool checked);
    bool SetText(int command, std::u16string_view text);
    // Checks `chosen` and clears the check of every other item of first..last.
    void CheckRadio(int first, int last, int chosen);
    // Removes the top-level menu at `position` (nothing when there is none).
    void RemoveTopLevel(size_t position);

    // Counts changes, so a backend redraws its menu bar only when something changed.
    uint64_t Version() const { return m_version; }

private:
    std::vector<MenuItem> m_top;
    uint64_t m_version = 0;
};

// The text of a menu item as shown: "&X" becomes "X", "&&" a single "&".
std::u16string MenuLabel(std::u16string_view text);

} // namespace velmor
