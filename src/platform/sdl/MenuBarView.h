// The window's menu bar drawn with ImGui from a menu model: its menus, items with their
// shown labels, check marks, greyed items and separators. A chosen item becomes the
// item's command.
#pragma once

#include "platform/MenuModel.h"

#include <string>
#include <vector>

namespace velmor {

// One menu title or item as it was drawn in the last frame, with its place in window
// coordinates: what the bar really shows, for checks and for pointing at items.
struct DrawnMenuItem {
    int command = 0;   // 0 for a menu title
    std::string label; // UTF-8, as shown
    bool enabled = true;
    bool checked = false;
    bool title = false; // a menu (top-level or submenu) rather than an item
    float left = 0, top = 0, right = 0, bottom = 0;
};

class MenuBarView {
public:
    // Draws the bar at the top of the window within the current ImGui frame. Returns
    // the command of the item chosen in this frame; 0 when none was.
    int Draw(const MenuModel& menu, bool enabled);
    // Whether one of the bar's menus is open.
    bool MenuOpen() const { return m_open; }
    // The next Draw opens the bar's first menu, for the keys (or a controller) to go on
    // from there as ImGui's navigation leads.
    void OpenFirstMenu() { m_openFirst = true; }
    const std::vector<DrawnMenuItem>& Drawn() const { return m_drawn; }

private:
    void DrawItems(const std::vector<MenuItem>& items);
    void DrawItem(const MenuItem& item, size_t index);
    void Note(const MenuItem& item, const std::string& label, bool title);

    std::vector<DrawnMenuItem> m_drawn;
    int m_chosen = 0;
    bool m_open = false;
    bool m_openFirst = false;
};

} // namespace velmor
