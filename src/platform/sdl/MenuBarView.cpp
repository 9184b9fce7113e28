#include "platform/sdl/MenuBarView.h"

#include "lib/Text.h"

#include <imgui.h>
#include <imgui_internal.h>

namespace velmor {

int MenuBarView::Draw(const MenuModel& menu, bool enabled) {
    m_drawn.clear();
    m_chosen = 0;
    m_open = false;
    if (!ImGui::BeginMainMenuBar()) {
        return 0;
    }
    m_openFirst = m_openFirst && enabled;
    ImGui::BeginDisabled(!enabled);
    const std::vector<MenuItem>& top = menu.TopLevel();
    for (size_t i = 0; i < top.size(); ++i) {
        DrawItem(top[i], i);
    }
    ImGui::EndDisabled();
    ImGui::EndMainMenuBar();
    m_openFirst = false;
    return m_chosen;
}

void MenuBarView::DrawItems(const std::vector<MenuItem>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        DrawItem(items[i], i);
    }
}

// Labels carry the item's place as a hidden id, so two items of one text stay apart.
void MenuBarView::DrawItem(const MenuItem& item, size_t index) {
    if (item.separator) {
        ImGui::Separator();
        return;
    }
    std::string shown = Utf16ToUtf8(MenuLabel(item.text));
    std::string label = shown + "##" + std::to_string(index) + "_" + std::to_string(item.command);
    if (!item.items.empty()) {
        const bool opening = m_openFirst && item.enabled;
        if (opening) {
            ImGui::OpenPopup(label.c_str());
            m_openFirst = false;
        }
        bool opened = ImGui::BeginMenu(label.c_str(), item.enabled);
        Note(item, shown, true);
        if (opened && opening) {
            // Opened for the keys: the menu takes the focus with its first item lit.
            ImGuiWindow* window = ImGui::GetCurrentWindow();
            ImGui::FocusWindow(window);
            ImGui::NavInitWindow(window, true);
            GImGui->NavDisableHighlight = false;
        }
        if (opened) {
            m_open = true;
            DrawItems(item.items);
            ImGui::EndMenu();
        }
        return;
    }
    const std::string shortcut = Utf16ToUtf8(item.shortcut);
    if (ImGui::MenuItem(label.c_str(), shortcut.empty() ? nullptr : shortcut.c_str(), item.checked,
                        item.enabled) &&
        item.command) {
        m_chosen = item.command;
    }
    Note(item, shown, false);
}

// Greying is read back from ImGui's own record of the item, so a bar drawn disabled
// shows up as greyed whatever the model says.
void MenuBarView::Note(const MenuItem& item, const std::string& label, bool title) {
    const ImGuiLastItemData& last = GImGui->LastItemData;
    bool enabled = (last.InFlags & ImGuiItemFlags_Disabled) == 0;
    m_drawn.push_back({title ? 0 : item.command, label, enabled, item.checked, title,
                       last.Rect.Min.x, last.Rect.Min.y, last.Rect.Max.x, last.Rect.Max.y});
}

} // namespace velmor
