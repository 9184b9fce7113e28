#include "platform/sdl/SdlUi.h"

#include "platform/sdl/ImGuiRenderer.h"
#include "platform/sdl/UiFont.h"
#include "platform/sdl/WindowLayout.h"

#include "platform/PadNames.h"
#include <SDL.h>

#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>

namespace velmor {

namespace {

// The style at 1×, which each scale starts from.
void SetBaseStyle(ImGuiStyle& style) {
    style = ImGuiStyle();
    ImGui::StyleColorsLight(&style);
    style.WindowRounding = 0;
    style.DisplaySafeAreaPadding = ImVec2(0, 0);
    // An open drop-down list covers what lies under it, as a system's list does.
    style.Colors[ImGuiCol_PopupBg].w = 1;
}

} // namespace

bool SdlUi::Start() {
    IMGUI_CHECKVERSION();
    UiFont::SetScale(1); // a UI made before left the shared font at its own scale
    m_context = ImGui::CreateContext(UiFont::SharedAtlas());
    if (!m_context) {
        return false;
    }
    ImGui::SetCurrentContext(m_context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // the boxes keep no layout file
    io.LogFilename = nullptr;
    SetBaseStyle(ImGui::GetStyle());
    m_scale = 1;
    return true;
}

SdlUi::~SdlUi() {
    if (m_bound) {
        ImGui_ImplSDL2_Shutdown();
    }
    if (m_context) {
        ImGui::DestroyContext(m_context);
    }
}

int SdlUi::BarHeightFor(const MenuModel* menu) const {
    float frame = UiFont::Size() + ImGui::GetStyle().FramePadding.y * 2;
    return menu ? static_cast<int>(std::ceil(frame)) : 0;
}

void SdlUi::Bind(SDL_Window* window) {
    m_bound = ImGui_ImplSDL2_InitForSDLRenderer(window);
}

// ImGui's SDL side would set a key down and up at once, so that a key pressed and released
// between two frames never reached ImGui: the keys are kept here and handed over as the
// buttons are.
void SdlUi::ProcessEvent(const SDL_Event& e) {
    m_wake = true;
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
        OnKey(e.key.keysym.scancode, e.type == SDL_KEYDOWN, e.key.keysym.mod);
    } else if (m_bound) {
        ImGui_ImplSDL2_ProcessEvent(&e);
    }
}

void SdlUi::OnKey(int scancode, bool down, unsigned mods) {
    m_mods = mods;
    if (scancode < 0 || static_cast<size_t>(scancode) >= kKeys) {
        return;
    }
    const auto i = static_cast<size_t>(scancode);
    m_keyHeld[i] = down;
    if (down) {
        m_keyPressed[i] = true;
        m_pressedMods |= mods;
    } else {
        m_keyReleased[i] = true;
    }
}

void SdlUi::ForgetKey(int scancode) {
    if (scancode < 0 || static_cast<size_t>(scancode) >= kKeys) {
        return;
    }
    m_keyHeld.reset(static_cast<size_t>(scancode));
    m_keyPressed.reset(static_cast<size_t>(scancode));
}

// In full screen the bar comes out while the pointer is in the top two rows and goes
// when the pointer leaves it downwards with no menu open.
void SdlUi::OnPointer(int x, int y) {
    m_pointerX = x;
    m_pointerY = y;
    if (y < 2) {
        m_barShown = true;
    } else if (y >= m_display.BarHeight() && !m_barView.MenuOpen()) {
        m_barShown = false;
    }
}

void SdlUi::OnButton(int index, bool down) {
    m_held[index] = down;
    m_pressed[index] = m_pressed[index] || down;
}

void SdlUi::ReleaseButtons() {
    m_wake = true;
    std::fill(std::begin(m_held), std::end(m_held), false);
}

void SdlUi::ReleaseKeys() {
    m_wake = true;
    m_keyHeld.reset();
    m_keyPressed.reset();
    m_keyReleased.reset();
    m_keyFedDown.reset();
    m_mods = m_pressedMods = 0;
}

void SdlUi::OnPadButton(int button, bool down) {
    if (button < 0 || static_cast<size_t>(button) >= m_padHeld.size()) {
        return;
    }
    m_wake = true;
    m_padHeld[static_cast<size_t>(button)] = down;
    m_padPressed[static_cast<size_t>(button)] = m_padPressed[static_cast<size_t>(button)] || down;
}

void SdlUi::OnPadStick(const std::array<bool, 4>& stick) {
    m_wake = m_wake || stick != m_stick;
    m_stick = stick;
}

void SdlUi::ReleasePad() {
    m_wake = true;
    m_padHeld.reset();
    m_stick = {};
}

bool SdlUi::NavFocused() const {
    return m_context && GImGui->NavId != 0 && !GImGui->NavDisableHighlight;
}

// ImGui's gamepad navigation from the controller's buttons as they were seen: A activates,
// B cancels, Y edits a text field, the d-pad and the left stick move, and the shoulders
// step sliders faster. ImGui's SDL side would read the first controller of the machine on
// its own; the flag is set only after it has run, so it reads none.
void SdlUi::FeedPad() {
    ImGuiIO& io = ImGui::GetIO();
    auto held = [&](int button) {
        const auto i = static_cast<size_t>(button);
        return m_padHeld[i] || m_padPressed[i] ? 1.0f : 0.0f;
    };
    // In an open menu Enter chooses the lit item as Space does (boxes take their Enter
    // themselves).
    const bool enter = m_barView.MenuOpen() &&
                       (io.KeysDown[SDL_SCANCODE_RETURN] || io.KeysDown[SDL_SCANCODE_KP_ENTER]);
    io.NavInputs[ImGuiNavInput_Activate] = enter ? 1.0f : held(pad::kA);
    io.NavInputs[ImGuiNavInput_Cancel] = held(pad::kB);
    io.NavInputs[ImGuiNavInput_Input] = held(pad::kY);
    io.NavInputs[ImGuiNavInput_Menu] = held(pad::kX);
    io.NavInputs[ImGuiNavInput_DpadUp] = held(pad::kDpadUp);
    io.NavInputs[ImGuiNavInput_DpadDown] = held(pad::kDpadDown);
    io.NavInputs[ImGuiNavInput_DpadLeft] = held(pad::kDpadLeft);
    io.NavInputs[ImGuiNavInput_DpadRight] = held(pad::kDpadRight);
    io.NavInputs[ImGuiNavInput_LStickUp] = m_stick[0] ? 1.0f : 0.0f;
    io.NavInputs[ImGuiNavInput_LStickDown] = m_stick[1] ? 1.0f : 0.0f;
    io.NavInputs[ImGuiNavInput_LStickLeft] = m_stick[2] ? 1.0f : 0.0f;
    io.NavInputs[ImGuiNavInput_LStickRight] = m_stick[3] ? 1.0f : 0.0f;
    io.NavInputs[ImGuiNavInput_FocusPrev] = held(pad::kLeftShoulder);
    io.NavInputs[ImGuiNavInput_FocusNext] = held(pad::kRightShoulder);
    io.NavInputs[ImGuiNavInput_TweakSlow] = held(pad::kLeftShoulder);
    io.NavInputs[ImGuiNavInput_TweakFast] = held(pad::kRightShoulder);
    m_wake = m_wake || m_padPressed.any() || m_padHeld.any();
    m_padPressed.reset();
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
}

// Decided from the pointer itself, not from the last frame's hover, so a press right
// after a move is judged where it happens.
bool SdlUi::WantsMouse() const {
    return m_barView.MenuOpen() ||
           (m_barDrawn && m_pointerY >= 0 && m_pointerY < m_display.BarHeight());
}

// The pointer and buttons come from the events seen, so synthesised events count.
void SdlUi::FeedMouse() {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = m_pointerX < 0
                      ? ImVec2(-FLT_MAX, -FLT_MAX)
                      : ImVec2(static_cast<float>(m_pointerX), static_cast<float>(m_pointerY));
    for (int i = 0; i < 3; ++i) {
        io.MouseDown[i] = m_held[i] || m_pressed[i];
        m_pressed[i] = false;
        m_wake = m_wake || io.MouseDown[i]; // ImGui must also see it go up
    }
}

// A modifier counts while it is held and in the frame of a key pressed with it, so that a
// quick Shift+Tab still goes back. A key tapped again right after a frame saw it down is
// handed up for one frame first, so that the second tap is a press of its own.
void SdlUi::FeedKeys() {
    ImGuiIO& io = ImGui::GetIO();
    static_assert(sizeof(io.KeysDown) / sizeof(io.KeysDown[0]) == kKeys);
    std::bitset<kKeys> again = m_keyPressed & m_keyReleased & m_keyFedDown;
    for (size_t i = 0; i < kKeys; ++i) {
        io.KeysDown[i] = !again[i] && (m_keyHeld[i] || m_keyPressed[i]);
        m_keyFedDown[i] = io.KeysDown[i];
    }
    const unsigned mods = m_mods | m_pressedMods;
    io.KeyShift = (mods & KMOD_SHIFT) != 0;
    io.KeyCtrl = (mods & KMOD_CTRL) != 0;
    io.KeyAlt = (mods & KMOD_ALT) != 0;
    io.KeySuper = (mods & KMOD_GUI) != 0;
    m_keyPressed = again;
    m_wake = m_wake || again.any();
    m_keyReleased.reset();
    if (again.none()) {
        m_pressedMods = 0;
    }
}

// The font and the spacing follow the window's size; the atlas is made again between frames
// only when the scale changes, in quarter steps.
void SdlUi::FollowScale() {
    SIZE size = m_display.DrawableSize();
    float scale = UiScaleFor(size.cx, size.cy, m_display.BaseBarHeight());
    if (scale == m_scale) {
        return;
    }
    m_scale = scale;
    ImGuiStyle& style = ImGui::GetStyle();
    SetBaseStyle(style);
    style.ScaleAllSizes(scale);
    if (UiFont::SetScale(scale)) {
        m_display.ReloadUiFont();
    }
    m_display.SetBarHeight(BarHeightFor(m_menu));
}

bool SdlUi::NeedsFrame(const ModalStack& modal) const {
    return m_wake || m_changed || !modal.Empty() || m_barView.MenuOpen() ||
           (m_menu && m_menu->Version() != m_menuVersion);
}

int SdlUi::DrawFrame(ModalStack& modal) {
    FollowScale();
    m_wake = false;
    m_menuVersion = m_menu ? m_menu->Version() : 0;
    m_drawing = true;
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad; // see FeedPad
    ImGui_ImplSDL2_NewFrame();
    // The UI is drawn in the drawable's pixels, as the picture is.
    const SIZE size = m_display.DrawableSize();
    io.DisplaySize = ImVec2(static_cast<float>(size.cx), static_cast<float>(size.cy));
    io.DisplayFramebufferScale = ImVec2(1, 1);
    if (io.DeltaTime <= 0) {
        io.DeltaTime = 1.0f / 1000;
    }
    FeedMouse();
    FeedKeys();
    // Keyboard navigation only inside boxes and an open menu, whose keys the game does not
    // get: Alt alone must not take the game's keys to the menu bar.
    if (modal.Empty() && !m_barView.MenuOpen()) {
        io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
    } else {
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    }
    FeedPad();
    ImGui::NewFrame();
    m_barDrawn = m_menu && (!m_display.IsFullScreen() || m_barShown);
    int chosen = m_barDrawn ? m_barView.Draw(*m_menu, modal.Empty()) : 0;
    bool newPixels = modal.Draw();
    ImGui::Render();
    uint64_t fingerprint = ImGuiRenderer::Fingerprint(ImGui::GetDrawData());
    m_changed = newPixels || fingerprint != m_fingerprint;
    m_fingerprint = fingerprint;
    m_drawing = false;
    return modal.Empty() ? chosen : 0;
}

const ImDrawData* SdlUi::DrawData() const {
    return ImGui::GetDrawData();
}

} // namespace velmor
