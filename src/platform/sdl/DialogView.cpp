#include "platform/sdl/DialogView.h"

#include "lib/Text.h"
#include "platform/KeyNames.h"
#include "platform/MenuModel.h"
#include "platform/sdl/UiFont.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace velmor {

namespace {

constexpr float kMinWidth = 320.0f;
constexpr float kButtonWidth = 88.0f;
constexpr size_t kEditBytesPerUnit = 3; // a UTF-16 unit takes at most 3 bytes of UTF-8
constexpr size_t kEditDefaultBytes = 1024;
constexpr float kVerticalSliderWidth = 24.0f;
constexpr float kVerticalSliderHeight = 160.0f;
constexpr float kKeyFieldWidth = 200.0f;

// The caption as the window system shows it: "&D" marks the key D and reads "D".
std::string Label(const DialogControl& control) {
    return Utf16ToUtf8(MenuLabel(control.text)) + "##" + std::to_string(control.id);
}

std::string ItemText(const DialogControl& control, int index) {
    if (index < 0 || static_cast<size_t>(index) >= control.items.size()) {
        return {};
    }
    return Utf16ToUtf8(control.items[static_cast<size_t>(index)]);
}

// Keeps an edit's text within its limit of UTF-16 units while it is typed.
int LimitEdit(ImGuiInputTextCallbackData* data) {
    auto limit = static_cast<size_t>(reinterpret_cast<intptr_t>(data->UserData));
    std::u16string text = Utf8ToUtf16(std::string_view(data->Buf, data->BufTextLen));
    if (limit == 0 || text.size() <= limit) {
        return 0;
    }
    text.resize(limit);
    if (limit > 0 && text.back() >= 0xD800 && text.back() < 0xDC00) {
        text.pop_back(); // never keep half of a surrogate pair
    }
    std::string kept = Utf16ToUtf8(text);
    data->DeleteChars(0, data->BufTextLen);
    data->InsertChars(0, kept.c_str(), kept.c_str() + kept.size());
    return 0;
}

} // namespace

DialogView::~DialogView() {
    for (auto& [id, picture] : m_pictures) {
        if (picture.texture) {
            SDL_DestroyTexture(picture.texture);
        }
    }
}

void DialogView::Draw(int depth, bool top) {
    m_top = top;
    m_newPixels = false;
    ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSizeConstraints(ImVec2(UiFont::Scaled(kMinWidth), 0),
                                        ImVec2(FLT_MAX, FLT_MAX));
    // The top view keeps the focus, so that the keys reach it even after a click on the
    // picture beside it; but not while one of its pop-ups is open (a drop-down's list):
    // taking the focus back closes every pop-up above the dialog.
    if (top && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
        ImGui::SetNextWindowFocus();
    }
    std::string title = Utf16ToUtf8(m_model.caption) + "###velmor-dialog" + std::to_string(depth);
    bool open = true;
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove;
    if (ImGui::Begin(title.c_str(), &open, flags)) {
        DrawControls();
    }
    ImGui::End();
    if (!open && top) {
        OnClose();
    }
}

void DialogView::OnEnter() {
    if (!m_typingNumber) {
        Queue(Action::Command, m_model.defaultButton);
    }
}

void DialogView::OnEscape() {
    if (!m_typingNumber) {
        Queue(Action::Command, kDialogCancel);
    }
}

void DialogView::Note(const DialogControl& control, int item, const std::string& label) {
    ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    m_drawn.push_back({control.id, item, label, min.x, min.y, max.x, max.y});
}

// Buttons that follow each other share a row, as a dialog's OK and cancel do; so do
// vertical sliders, and the colour sample after them; a caption (static text without an
// id) and the text or edit box with an id that it names; and a control the model puts on
// the row before it.
bool DialogView::SharesRow(const DialogControl* previous, const DialogControl& control) {
    using Kind = DialogControl::Kind;
    if (!previous) {
        return false;
    }
    if (control.sameRow) {
        return true;
    }
    if (previous->kind == Kind::Button && control.kind == Kind::Button) {
        return true;
    }
    if (previous->kind == Kind::Label && previous->id < 0 && control.id >= 0 &&
        (control.kind == Kind::Label || control.kind == Kind::Edit)) {
        return true;
    }
    if (previous->column >= 0 && control.column >= 0) {
        return true;
    }
    bool previousVertical = previous->kind == Kind::Slider && previous->vertical;
    bool vertical = control.kind == Kind::Slider && control.vertical;
    return previousVertical && (vertical || control.kind == Kind::Colour);
}

void DialogView::DrawControls() {
    m_drawn.clear();
    m_typingNumber = false;
    m_lastKeyField = std::exchange(m_keyField, 0);
    m_sliderWasPointed = m_sliderPointed;
    m_sliderPointed = false;
    const DialogControl* previous = nullptr;
    for (DialogControl& control : m_model.controls) {
        ImGui::PushID(control.id);
        ImGui::BeginDisabled(!control.enabled);
        if (SharesRow(previous, control)) {
            ImGui::SameLine();
        }
        previous = &control;
        DrawControl(control);
        if (control.kind != DialogControl::Kind::Combo) { // a drop-down notes itself
            Note(control, -1, Utf16ToUtf8(control.text));
        }
        ImGui::EndDisabled();
        ImGui::PopID();
    }
}

void DialogView::DrawControl(DialogControl& control) {
    using Kind = DialogControl::Kind;
    switch (control.kind) {
    case Kind::Label:
        if (control.column >= 0) {
            PlaceOverColumn(control.column);
        }
        ImGui::TextUnformatted(Utf16ToUtf8(control.text).c_str());
        break;
    case Kind::Button: {
        // The buttons share one width unless a caption needs more.
        const std::string label = Label(control);
        const float fit = ImGui::CalcTextSize(label.c_str(), nullptr, true).x +
                          2 * ImGui::GetStyle().FramePadding.x;
        if (ImGui::Button(label.c_str(), ImVec2(std::max(UiFont::Scaled(kButtonWidth), fit), 0))) {
            Queue(Action::Command, control.id);
        }
        break;
    }
    case Kind::Check: {
        bool on = control.value != 0;
        if (ImGui::Checkbox(Label(control).c_str(), &on)) {
            control.value = on ? 1 : 0;
            Queue(Action::Change, control.id);
        }
        break;
    }
    case Kind::Radio:
        DrawRadio(control);
        break;
    case Kind::Slider:
        DrawSlider(control);
        break;
    case Kind::Combo:
        DrawChoice(control);
        break;
    case Kind::List:
        DrawList(control);
        break;
    case Kind::Edit:
        DrawEdit(control);
        break;
    case Kind::Colour: {
        ImVec4 colour(static_cast<float>((control.value >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((control.value >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(control.value & 0xFF) / 255.0f, 1.0f);
        ImGui::ColorButton("##colour", colour, ImGuiColorEditFlags_NoTooltip,
                           ImVec2(UiFont::Scaled(48), UiFont::Scaled(24)));
        break;
    }
    case Kind::Picture:
        DrawPicture(control);
        break;
    case Kind::Key:
        DrawKeyField(control);
        break;
    }
}

// The picture is uploaded again only when its colours changed since the last frame.
void DialogView::DrawPicture(const DialogControl& control) {
    const ImVec2 size(UiFont::Scaled(static_cast<float>(control.width)),
                      UiFont::Scaled(static_cast<float>(control.height)));
    const size_t count = static_cast<size_t>(std::max(0, control.width)) *
                         static_cast<size_t>(std::max(0, control.height));
    PictureTexture& picture = m_pictures[control.id];
    if (m_renderer && !picture.texture && count > 0) {
        picture.texture =
            SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STATIC,
                              control.width, control.height);
    }
    if (picture.texture && control.pixels.size() == count && picture.pixels != control.pixels) {
        SDL_UpdateTexture(picture.texture, nullptr, control.pixels.data(), control.width * 4);
        picture.pixels = control.pixels;
        m_newPixels = true;
    }
    if (picture.texture) {
        ImGui::Image(static_cast<ImTextureID>(picture.texture), size);
    } else {
        ImGui::Dummy(size);
    }
}

void DialogView::DrawRadio(DialogControl& control) {
    if (!ImGui::RadioButton(Label(control).c_str(), control.value != 0) || control.value != 0) {
        return;
    }
    for (DialogControl& other : m_model.controls) {
        if (other.kind == DialogControl::Kind::Radio && other.group == control.group) {
            other.value = &other == &control ? 1 : 0;
        }
    }
    Queue(Action::Change, control.id);
}

void DialogView::DrawSlider(DialogControl& control) {
    bool changed = false;
    if (control.vertical) {
        // ImGui puts a vertical slider's maximum at the top, a trackbar its minimum. Its
        // number is left out: upside down it would not be the position.
        int shown = control.min + control.max - control.value;
        if (ImGui::VSliderInt(
                Label(control).c_str(),
                ImVec2(UiFont::Scaled(kVerticalSliderWidth), UiFont::Scaled(kVerticalSliderHeight)),
                &shown, control.min, control.max, "")) {
            control.value = control.min + control.max - shown;
            changed = true;
        }
    } else {
        changed =
            ImGui::SliderInt(Label(control).c_str(), &control.value, control.min, control.max);
    }
    // Tab, or a click with Ctrl, makes the slider a number field while it is typed in.
    m_typingNumber = m_typingNumber || ImGui::TempInputIsActive(ImGui::GetItemID());
    // Under the pointer counts by place: once a key has moved the keyboard focus, ImGui
    // no longer calls anything hovered until the mouse moves. A slider being dragged or
    // typed in takes no keys of ours.
    SliderInput input;
    input.pointed = ImGui::IsMouseHoveringRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    input.focused = ImGui::IsItemFocused();
    input.pageKeys = input.pointed || (input.focused && !m_sliderWasPointed);
    m_sliderPointed = m_sliderPointed || input.pointed;
    if (!changed && m_top && control.enabled && !ImGui::IsItemActive()) {
        changed = MoveByKeys(control, input);
    }
    if (changed) {
        Queue(Action::Change, control.id);
    }
}

namespace {

bool Pressed(ImGuiKey key) {
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key));
}

// The move a key asks of a slider, as the keys move a trackbar (Left and Up towards `min`):
// Home, End and the page keys with `pageKeys`, the arrow keys with `arrows`.
std::optional<SliderMove> AskedMove(const DialogControl& control, bool pageKeys, bool arrows) {
    if (pageKeys) {
        if (Pressed(ImGuiKey_Home)) {
            return SliderMove::Top;
        }
        if (Pressed(ImGuiKey_End)) {
            return SliderMove::Bottom;
        }
        if (control.pageStep > 0 && Pressed(ImGuiKey_PageUp)) {
            return SliderMove::PageUp;
        }
        if (control.pageStep > 0 && Pressed(ImGuiKey_PageDown)) {
            return SliderMove::PageDown;
        }
    }
    if (arrows && (Pressed(ImGuiKey_LeftArrow) || Pressed(ImGuiKey_UpArrow))) {
        return SliderMove::LineUp;
    }
    if (arrows && (Pressed(ImGuiKey_RightArrow) || Pressed(ImGuiKey_DownArrow))) {
        return SliderMove::LineDown;
    }
    return std::nullopt;
}

} // namespace

// The wheel moves the slider under the pointer. True when the slider moved. A key that moves
// a slider (also against its end) does not also move the keyboard focus, as ImGui's
// navigation would.
bool DialogView::MoveByKeys(DialogControl& control, const SliderInput& input) {
    const float wheel = ImGui::GetIO().MouseWheel;
    std::optional<SliderMove> move;
    if (input.pointed && wheel != 0) {
        move = wheel > 0 ? SliderMove::LineUp : SliderMove::LineDown;
    } else {
        move = AskedMove(control, input.pageKeys, input.focused);
        if (move) {
            ImGui::NavMoveRequestCancel();
        }
    }
    if (!move) {
        return false;
    }
    int position = MovedSliderPosition(control, *move);
    if (position == control.value) {
        return false;
    }
    control.value = position;
    return true;
}

// The items of a drop-down or list box; choosing another one is a change.
void DialogView::DrawItems(DialogControl& control) {
    for (size_t i = 0; i < control.items.size(); ++i) {
        bool selected = static_cast<int>(i) == control.value;
        ImGui::PushID(static_cast<int>(i));
        std::string text = Utf16ToUtf8(control.items[i]);
        if (ImGui::Selectable(text.c_str(), selected, ImGuiSelectableFlags_AllowDoubleClick)) {
            if (!selected) {
                control.value = static_cast<int>(i);
                Queue(Action::Change, control.id);
            }
            if (control.kind == DialogControl::Kind::List && ImGui::IsMouseDoubleClicked(0)) {
                Queue(Action::DoubleClick, control.id);
            }
        }
        Note(control, static_cast<int>(i), text);
        ImGui::PopID();
    }
}

void DialogView::DrawChoice(DialogControl& control) {
    std::string shown = ItemText(control, control.value);
    // Its frame is noted from where it starts: once its list is open, the last item
    // ImGui knows of is the list's window rather than the drop-down.
    ImVec2 at = ImGui::GetCursorScreenPos();
    float width = ImGui::CalcItemWidth();
    bool open = ImGui::BeginCombo(Label(control).c_str(), shown.c_str());
    m_drawn.push_back(
        {control.id, -1, shown, at.x, at.y, at.x + width, at.y + ImGui::GetFrameHeight()});
    if (!open) {
        return;
    }
    DrawItems(control);
    ImGui::EndCombo();
}

// As wide as its widest line, so that no line is cut.
// A column header stands where the list box's lines put their character `column` (past the
// box's inner padding, `column` fixed-pitch characters from the row's start), or after the
// header before it in the row when that one is wider than its column.
void DialogView::PlaceOverColumn(int column) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::string before(static_cast<size_t>(column), '0');
    const float at = ImGui::GetWindowContentRegionMin().x + style.FramePadding.x +
                     ImGui::CalcTextSize(before.c_str()).x;
    ImGui::SetCursorPosX(std::max(at, ImGui::GetCursorPosX()));
}

void DialogView::DrawList(DialogControl& control) {
    const ImGuiStyle& style = ImGui::GetStyle();
    float width = ImGui::CalcItemWidth();
    for (int i = 0; i < static_cast<int>(control.items.size()); ++i) {
        width = std::max(width, ImGui::CalcTextSize(ItemText(control, i).c_str()).x +
                                    2 * style.FramePadding.x + style.ScrollbarSize);
    }
    if (!ImGui::BeginListBox(Label(control).c_str(), ImVec2(width, 0))) {
        return;
    }
    DrawItems(control);
    ImGui::EndListBox();
}

void DialogView::DrawEdit(DialogControl& control) {
    size_t limit = control.limit > 0 ? static_cast<size_t>(control.limit) : 0;
    std::string text = Utf16ToUtf8(control.text);
    size_t capacity = limit ? limit * kEditBytesPerUnit + 1 : kEditDefaultBytes;
    text.resize(std::max(capacity, text.size() + 1), '\0');
    std::string label = "##" + std::to_string(control.id); // the text is the edit's content
    if (ImGui::InputText(label.c_str(), text.data(), text.size(), ImGuiInputTextFlags_CallbackEdit,
                         LimitEdit, reinterpret_cast<void*>(static_cast<intptr_t>(limit)))) {
        control.text = Utf8ToUtf16(text.c_str());
        Queue(Action::Change, control.id);
    }
    const bool focused = ImGui::IsItemActive();
    bool& had = m_editFocus[control.id];
    if (focused != had) {
        had = focused;
        Queue(focused ? Action::FocusIn : Action::FocusOut, control.id);
    }
}

// A key field is a button that shows its key's name; clicked, or reached with the cursor
// keys or the d-pad, it has the focus and the next key or button pressed becomes its value.
void DialogView::DrawKeyField(DialogControl& control) {
    const bool focused = control.id == m_lastKeyField;
    // ASCII marks: the dialog font may lack a dash or an ellipsis.
    std::string shown = control.text.empty() ? "-" : Utf16ToUtf8(control.text);
    if (focused) {
        shown += " ...";
    }
    const std::string label = shown + "###key" + std::to_string(control.id);
    ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_FrameBg));
    ImGui::Button(label.c_str(), ImVec2(UiFont::Scaled(kKeyFieldWidth), 0));
    ImGui::PopStyleColor();
    if (ImGui::IsItemFocused() && control.enabled && m_top) {
        m_keyField = control.id;
    }
}

bool DialogView::TakeBinding(int key) {
    DialogControl* field = m_keyField ? m_model.Control(m_keyField) : nullptr;
    if (!field || !IsBindableKey(key)) {
        return false;
    }
    field->value = key;
    field->text = KeyName(key);
    Queue(Action::Change, field->id);
    return true;
}

void DialogView::AfterFrame() {
    std::vector<std::pair<Action, int>> actions;
    actions.swap(m_actions);
    for (auto [action, id] : actions) {
        if (m_model.Ended()) {
            return;
        }
        switch (action) {
        case Action::Command:
            m_model.OnCommand(id);
            break;
        case Action::Change:
            m_model.OnChange(id);
            break;
        case Action::FocusIn:
        case Action::FocusOut:
            m_model.OnFocus(id, action == Action::FocusIn);
            break;
        case Action::DoubleClick:
            m_model.OnDoubleClick(id);
            break;
        }
    }
}

} // namespace velmor
