/*
 * Builds a message box from its flags. The constructor converts the text and caption to UTF-8,
 * picks the button set and finds the index of the default button. Each frame, Draw centres a
 * fixed, auto-sized window and shows the icon, the wrapped text and the button row. Enter takes
 * the focused button, while Escape and the close button take DismissAnswer; a click sets the
 * result only while the box is on top. The box is done once m_result is nonzero.
 */
#include "platform/sdl/MessageBoxView.h"

#include "lib/Text.h"
#include "lib/WinTypes.h"
#include "platform/Platform.h"
#include "platform/sdl/UiFont.h"

#include <imgui.h>

#include <algorithm>

namespace velmor {

namespace {

// These sizes are unscaled pixels; UiFont::Scaled adapts them to the UI font.
constexpr float kTextWidth = 480.0f;
constexpr float kButtonWidth = 88.0f;
constexpr float kIconSize = 32.0f;

// Line breaks as the box shows them: "\r\n" is one break.
std::string BoxText(std::u16string_view text) {
    std::string out;
    // Dropping every carriage return turns "\r\n" into a single "\n"; a lone "\r" vanishes.
    for (char c : Utf16ToUtf8(text)) {
        if (c != '\r') {
            out += c;
        }
    }
    return out;
}

bool Has(const std::vector<int>& buttons, int id) {
    return std::find(buttons.begin(), buttons.end(), id) != buttons.end();
}

} // namespace

MessageBoxView::MessageBoxView(std::u16string_view text, std::u16string_view caption,
                               unsigned flags)
    : m_text(BoxText(text)), m_title(Utf16ToUtf8(caption)), m_flags(flags),
      m_buttons(Buttons(flags)) {
    // When the default button is not in the set, the focus falls back to the first button.
    auto found = std::find(m_buttons.begin(), m_buttons.end(), DefaultButton(flags));
    m_focused = found == m_buttons.end() ? 0 : static_cast<size_t>(found - m_buttons.begin());
}

std::vector<int> MessageBoxView::Buttons(unsigned flags) {
    // Only the button bits count. Any unlisted value, including OK alone, gives the single OK
    // button.
    switch (flags & mb::kButtonsMask) {
    case mb::kOkCancel:
        return {IDOK, IDCANCEL};
    case mb::kAbortRetryIgnore:
        return {IDABORT, IDRETRY, IDIGNORE};
    case mb::kYesNoCancel:
        return {IDYES, IDNO, IDCANCEL};
    case mb::kYesNo:
        return {IDYES, IDNO};
    case mb::kRetryCancel:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

const char* MessageBoxView::ButtonCaption(int id) {
    switch (id) {
    case IDCANCEL:
        return "キャンセル";
    case IDABORT:
        return "中止";
    case IDRETRY:
        return "再試行";
    case IDIGNORE:
        return "無視";
    case IDYES:
        return "はい";
    case IDNO:
        return "いいえ";
    // Any id not listed, IDOK among them, is captioned OK.
    default:
        return "OK";
    }
}

int MessageBoxView::DismissAnswer(unsigned flags) {
    std::vector<int> buttons = Buttons(flags);
    // The order sets priority: Yes/No/Cancel gives Cancel, Yes/No gives No and OK gives OK.
    // Abort/Retry/Ignore holds none of these and yields 0.
    for (int id : {IDCANCEL, IDNO, IDOK}) {
        if (Has(buttons, id)) {
            return id;
        }
    }
    return 0;
}

int MessageBoxView::QuitAnswer(unsigned flags) {
    int dismissed = DismissAnswer(flags);
    return dismissed ? dismissed : IDABORT;
}

void MessageBoxView::OnEnter() {
    // Buttons always returns at least one id, and m_focused only takes indices of m_buttons.
    m_result = m_buttons[m_focused];
}

void MessageBoxView::OnEscape() {
    // A box with no dismiss answer ignores Escape and stays open.
    if (int answer = DismissAnswer(m_flags)) {
        m_result = answer;
    }
}

void MessageBoxView::Draw(int depth, bool top) {
    ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    if (top) {
        ImGui::SetNextWindowFocus();
    }
    // The part after "###" is the window's id, so nested boxes with the same caption are separate
    // windows.
    std::string title = m_title + "###velmor-box" + std::to_string(depth);
    bool open = true;
    // A null open pointer leaves the title bar without a close button, so only dismissable boxes
    // show one.
    bool closable = DismissAnswer(m_flags) != 0;
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
    if (ImGui::Begin(title.c_str(), closable ? &open : nullptr, flags)) {
        DrawIcon();
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + UiFont::Scaled(kTextWidth));
        ImGui::TextUnformatted(m_text.c_str());
        ImGui::PopTextWrapPos();
        ImGui::Spacing();
        DrawButtons(top);
    }
    // ImGui requires End whether or not Begin returned true.
    ImGui::End();
    // ImGui clears open when the close button is clicked.
    if (!open) {
        OnClose();
    }
}

// A coloured circle with the icon's letter, beside the text.
void MessageBoxView::DrawIcon() {
    const char* letter = nullptr;
    ImU32 colour = 0;
    // Without an icon flag nothing is drawn, and the text starts at the left edge.
    switch (m_flags & mb::kIconMask) {
    case mb::kIconError:
        letter = "×", colour = IM_COL32(200, 40, 40, 255);
        break;
    case mb::kIconQuestion:
        letter = "?", colour = IM_COL32(40, 90, 200, 255);
        break;
    case mb::kIconWarning:
        letter = "!", colour = IM_COL32(230, 180, 20, 255);
        break;
    case mb::kIconInformation:
        letter = "i", colour = IM_COL32(40, 90, 200, 255);
        break;
    default:
        return;
    }
    const float icon = UiFont::Scaled(kIconSize);
    ImVec2 at = ImGui::GetCursorScreenPos();
    ImVec2 centre(at.x + icon / 2, at.y + icon / 2);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddCircleFilled(centre, icon / 2, colour);
    ImVec2 size = ImGui::CalcTextSize(letter);
    draw->AddText(ImVec2(centre.x - size.x / 2, centre.y - size.y / 2), IM_COL32_WHITE, letter);
    // AddCircleFilled and AddText do not move the cursor, so Dummy reserves the icon's square and
    // SameLine puts the text beside it.
    ImGui::Dummy(ImVec2(icon, icon));
    ImGui::SameLine();
}

// The buttons in a centred row; the focused one follows ImGui's keyboard navigation.
void MessageBoxView::DrawButtons(bool top) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x, width = UiFont::Scaled(kButtonWidth);
    // The row holds n buttons and n − 1 gaps. For example, three buttons of 88 with a spacing of 8
    // come to 280.
    float row = static_cast<float>(m_buttons.size()) * (width + spacing) - spacing;
    float offset = (ImGui::GetContentRegionAvail().x - row) / 2;
    // A row wider than the space starts at the left edge instead of being pushed further left.
    if (offset > 0) {
        ImGui::SetCursorPosX(ImGui::GetCursorPosX() + offset);
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (i > 0) {
            ImGui::SameLine();
        }
        ImGui::PushID(m_buttons[i]);
        // The button Enter chooses wears a frame, as a default button does.
        bool marked = i == m_focused;
        if (marked) {
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 2.0f);
            ImGui::PushStyleColor(ImGuiCol_Border, ImGui::GetStyleColorVec4(ImGuiCol_NavHighlight));
        }
        // A click counts only on the top box, whose buttons are the only ones not greyed.
        if (ImGui::Button(ButtonCaption(m_buttons[i]), ImVec2(width, 0)) && top) {
            m_result = m_buttons[i];
        }
        if (marked) {
            ImGui::PopStyleColor();
            ImGui::PopStyleVar();
        }
        if (i == m_focused) {
            // This makes the default button the one navigation starts from.
            ImGui::SetItemDefaultFocus();
        }
        // Only the top box follows the focus, so Enter takes whichever button keyboard navigation
        // moved to.
        if (top && ImGui::IsItemFocused()) {
            m_focused = i;
        }
        ImGui::PopID();
    }
}

} // namespace velmor
