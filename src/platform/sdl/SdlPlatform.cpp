#include "platform/sdl/SdlPlatform.h"

#include "lib/Text.h"
#include "platform/DialogModel.h"
#include "platform/sdl/DialogView.h"
#include "platform/sdl/ImGuiRenderer.h"
#include "platform/sdl/MessageBoxView.h"
#include "platform/sdl/SdlKeyMap.h"
#include "platform/sdl/UiFont.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace velmor {

namespace {

constexpr int kWidth = WindowLayout::kPictureWidth;
constexpr int kHeight = WindowLayout::kPictureHeight;
constexpr int kFrameRate = 60; // the timer's pace where the display gives no sync
constexpr uint32_t kEventWaitMs = 100;

// ImGui's mouse buttons are left, right, middle; the device's keys 256, 257, 258.
int ButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    default:
        return -1;
    }
}

Uint32 SdlBoxFlags(unsigned flags) {
    switch (flags & mb::kIconMask) {
    case mb::kIconError:
        return SDL_MESSAGEBOX_ERROR;
    case mb::kIconWarning:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

// Without a desktop SDL falls back to drivers that show nothing ("offscreen", "dummy").
// A player would see no window and the game would run unseen, so such a driver counts
// as no display unless it was asked for by name (as tests do).
bool InvisibleByChance() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver ||
        (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0)) {
        return false;
    }
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return !asked || !SDL_strcasestr(asked, driver);
}

// The characters that keys type besides text: typed text brings letters, kana and
// input-method words, but Enter, Backspace, Tab and Escape type characters of their own
// (also when held), as the game's character message expects.
int ControlCharacter(SDL_Scancode scancode, Uint16 mods) {
    if (mods & (KMOD_CTRL | KMOD_ALT)) {
        return 0;
    }
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return '\r';
    case SDL_SCANCODE_BACKSPACE:
        return '\b';
    case SDL_SCANCODE_TAB:
        return '\t';
    case SDL_SCANCODE_ESCAPE:
        return 0x1B;
    default:
        return 0;
    }
}

} // namespace

std::unique_ptr<Platform> MakeSdlPlatform(std::string& error) {
    return SdlPlatform::Create(error);
}

std::unique_ptr<SdlPlatform> SdlPlatform::Create(std::string& error) {
    // Closing the window asks the player first, so it must not end SDL's event loop.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        error = std::string("no display to open the window on (") + SDL_GetError() +
                "); run with --headless to play without a window";
        return nullptr;
    }
    std::unique_ptr<SdlPlatform> platform(new SdlPlatform);
    platform->m_video = true;
    if (SDL_GetNumVideoDisplays() < 1 || InvisibleByChance()) {
        error = "no display to open the window on (SDL found none); run with --headless to "
                "play without a window";
        return nullptr;
    }
    if (!platform->StartUi()) {
        error = "the window's menus and boxes could not be set up";
        return nullptr;
    }
    return platform;
}

bool SdlPlatform::StartUi() {
    IMGUI_CHECKVERSION();
    m_imgui = ImGui::CreateContext(UiFont::SharedAtlas());
    if (!m_imgui) {
        return false;
    }
    ImGui::SetCurrentContext(m_imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // the boxes keep no layout file
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.DisplaySafeAreaPadding = ImVec2(0, 0);
    return true;
}

SdlPlatform::~SdlPlatform() {
    CloseAudio();
    ReleaseDisplay();
    if (m_backend) {
        ImGui_ImplSDL2_Shutdown();
    }
    if (m_imgui) {
        ImGui::DestroyContext(m_imgui);
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
    }
    if (m_video) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    }
}

bool SdlPlatform::OpenAudio(uint32_t rate, AudioPull pull) {
    return m_audio.Open(rate, std::move(pull));
}

void SdlPlatform::CloseAudio() {
    m_audio.Close();
}

uint32_t SdlPlatform::Milliseconds() {
    return SDL_GetTicks();
}

uint64_t SdlPlatform::Counter() {
    return SDL_GetPerformanceCounter();
}

uint64_t SdlPlatform::CounterFrequency() {
    return SDL_GetPerformanceFrequency();
}

// --- the window and the display ---

bool SdlPlatform::CreateMainWindow(std::u16string_view caption, int width, int height,
                                   const MenuModel* menu, const AcceleratorTable* accelerators) {
    std::string title = Utf16ToUtf8(caption);
    m_accelerators = accelerators;
    if (m_window) {
        SDL_SetWindowTitle(m_window, title.c_str());
        m_menu = menu;
        return true;
    }
    m_menu = menu;
    float frame = UiFont::Size() + ImGui::GetStyle().FramePadding.y * 2;
    m_barHeight = menu ? static_cast<int>(std::ceil(frame)) : 0;
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height + m_barHeight, SDL_WINDOW_SHOWN);
    if (!m_window) {
        std::fprintf(stderr, "velmor: the window could not be made: %s\n", SDL_GetError());
        return false;
    }
    m_backend = ImGui_ImplSDL2_InitForSDLRenderer(m_window);
    SDL_StartTextInput();
    return true;
}

int SdlPlatform::InitDisplay(bool fullScreen, const DriverChooser& chooseDriver) {
    if (!m_window) {
        return kNoWindow;
    }
    ReleaseDisplay();
    int index = -1;
    if (chooseDriver) {
        std::vector<std::u16string> names;
        int count = SDL_GetNumRenderDrivers();
        for (int i = 0; i < count; ++i) {
            SDL_RendererInfo info{};
            SDL_GetRenderDriverInfo(i, &info);
            names.push_back(Utf8ToUtf16(info.name ? info.name : "?"));
        }
        index = chooseDriver(names);
        if (index < 0 || index >= count) {
            index = -1;
        }
    }
    if (!CreateRenderer(index)) {
        return kNoRenderer;
    }
    if (!CreatePicture()) {
        ReleaseDisplay();
        return kNoTexture;
    }
    if (fullScreen) {
        SetFullScreen(true);
    }
    return 0;
}

// Asks for vertical sync first; drivers that cannot sync are taken without it and
// paced by the timer instead.
bool SdlPlatform::CreateRenderer(int index) {
    SDL_Renderer* renderer = SDL_CreateRenderer(m_window, index, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        renderer = SDL_CreateRenderer(m_window, index, 0);
    }
    if (!renderer) {
        std::fprintf(stderr, "velmor: no renderer for the window: %s\n", SDL_GetError());
        return false;
    }
    SDL_RendererInfo info{};
    // SDL's software renderer reports the sync it was asked for but presents at once.
    m_vsync = SDL_GetRendererInfo(renderer, &info) == 0 &&
              (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
              (info.flags & SDL_RENDERER_SOFTWARE) == 0;
    int rate = RefreshRate();
    m_syncRate = rate > 0 ? rate : kFrameRate;
    m_renderer = renderer;
    m_ui = std::make_unique<ImGuiRenderer>(renderer);
    m_deadline = 0;
    return true;
}

bool SdlPlatform::CreatePicture() {
    m_picture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  kWidth, kHeight);
    if (!m_picture) {
        std::fprintf(stderr, "velmor: no texture for the picture: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(m_picture, SDL_ScaleModeLinear);
    std::vector<uint8_t> black(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    SDL_UpdateTexture(m_picture, nullptr, black.data(), kWidth * 4);
    return true;
}

void SdlPlatform::ReleaseDisplay() {
    if (m_picture) {
        SDL_DestroyTexture(m_picture);
        m_picture = nullptr;
    }
    m_ui.reset();
    if (m_renderer) {
        SDL_DestroyRenderer(m_renderer);
        m_renderer = nullptr;
    }
    m_vsync = false;
}

int SdlPlatform::RefreshRate() {
    int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) {
        return 0;
    }
    return mode.refresh_rate;
}

// The back buffer's B, G, R, T bytes are the texture's X, R, G, B words: rows of the
// dirty rectangle are copied unchanged.
void SdlPlatform::UploadFrame(const uint8_t* pixels, int pitch, const RECT& dirty) {
    int left = std::max(0, dirty.left), top = std::max(0, dirty.top);
    int right = std::min(kWidth, dirty.right), bottom = std::min(kHeight, dirty.bottom);
    if (!m_picture || !pixels || right <= left || bottom <= top) {
        return;
    }
    SDL_Rect area{left, top, right - left, bottom - top};
    void* target = nullptr;
    int targetPitch = 0;
    if (SDL_LockTexture(m_picture, &area, &target, &targetPitch) != 0) {
        return;
    }
    auto* out = static_cast<uint8_t*>(target);
    for (int y = 0; y < area.h; ++y) {
        std::memcpy(out + static_cast<ptrdiff_t>(y) * targetPitch,
                    pixels + static_cast<ptrdiff_t>(top + y) * pitch + left * 4,
                    static_cast<size_t>(area.w) * 4);
    }
    SDL_UnlockTexture(m_picture);
}

bool SdlPlatform::IsFullScreen() {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Desktop full screen keeps the renderer and the picture: only the layout changes.
void SdlPlatform::SetFullScreen(bool on) {
    if (!m_window || on == IsFullScreen()) {
        return;
    }
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "velmor: the window could not switch %s full screen: %s\n",
                     on ? "to" : "from", SDL_GetError());
        return;
    }
    m_barShown = false;
    if (!on) {
        SDL_SetWindowSize(m_window, kWidth, kHeight + m_barHeight);
        SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
}

WindowLayout SdlPlatform::Layout() const {
    int width = kWidth, height = kHeight + m_barHeight;
    bool full = false;
    if (m_window) {
        SDL_GetWindowSize(m_window, &width, &height);
        full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
    }
    return WindowLayout(width, height, full, m_barHeight);
}

// --- frames ---

void SdlPlatform::PollEvents() {
    ++m_frame;
    PumpEvents();
}

void SdlPlatform::ShowFrame() {
    RunUiFrame();
}

void SdlPlatform::RunUiFrame() {
    if (!CanShowUi()) {
        PaceFrame();
        return;
    }
    m_inFrame = true;
    DrawUi();
    m_inFrame = false;
    Compose();
    SDL_RenderPresent(m_renderer);
    PaceFrame();
    if (!m_modal.empty()) {
        if (m_modalHook) {
            m_modalHook();
        }
        m_modal.back()->AfterFrame();
    }
}

// One ImGui frame: the menu bar (inactive under a box) and every open box.
void SdlPlatform::DrawUi() {
    ImGuiIO& io = ImGui::GetIO();
    ImGui_ImplSDL2_NewFrame();
    if (io.DeltaTime <= 0) {
        io.DeltaTime = 1.0f / 1000;
    }
    // The pointer and buttons come from the events seen, so synthesised events count.
    io.MousePos = m_pointerX < 0
                      ? ImVec2(-FLT_MAX, -FLT_MAX)
                      : ImVec2(static_cast<float>(m_pointerX), static_cast<float>(m_pointerY));
    for (int i = 0; i < 3; ++i) {
        io.MouseDown[i] = m_uiHeld[i] || m_uiPressed[i];
        m_uiPressed[i] = false;
    }
    // Keyboard navigation only inside boxes: Alt alone must not take the game's keys
    // to the menu bar.
    if (m_modal.empty()) {
        io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableKeyboard;
    } else {
        io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    }
    ImGui::NewFrame();
    m_barDrawn = m_menu && (!IsFullScreen() || m_barShown);
    int chosen = m_barDrawn ? m_barView.Draw(*m_menu, m_modal.empty()) : 0;
    for (size_t i = 0; i < m_modal.size(); ++i) {
        bool top = i + 1 == m_modal.size();
        ImGui::BeginDisabled(!top);
        m_modal[i]->Draw(static_cast<int>(i), top);
        ImGui::EndDisabled();
    }
    ImGui::Render();
    if (chosen != 0 && m_modal.empty()) {
        PostMessage({WindowMessage::Kind::Command, chosen, 0});
    }
}

void SdlPlatform::Compose() {
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (m_picture) {
        RECT at = Layout().Picture();
        SDL_Rect target{at.left, at.top, at.Width(), at.Height()};
        SDL_RenderCopy(m_renderer, m_picture, nullptr, &target);
    }
    if (m_ui) {
        m_ui->Render(ImGui::GetDrawData());
    }
}

// Waits for the next frame's time. With vertical sync the present has already waited;
// the timer then only keeps frames a little shorter than the display's, for the times
// the sync does not hold (a hidden window), without ever delaying a synced frame.
void SdlPlatform::PaceFrame() {
    uint64_t frequency = SDL_GetPerformanceFrequency();
    uint64_t period =
        m_vsync ? frequency * 9 / 10 / static_cast<uint64_t>(m_syncRate) : frequency / kFrameRate;
    uint64_t now = SDL_GetPerformanceCounter();
    if (now < m_deadline) {
        SDL_Delay(static_cast<Uint32>((m_deadline - now) * 1000 / frequency));
        m_deadline += period;
    } else {
        m_deadline = now + period; // late or first: count from now, without catching up
    }
}

bool SdlPlatform::ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) {
    if (!m_renderer || SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0) {
        return false;
    }
    Compose();
    pixels.assign(static_cast<size_t>(width) * height, 0);
    return SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                width * 4) == 0;
}

// --- boxes and dialogs ---

bool SdlPlatform::CanShowUi() const {
    return m_window && m_renderer && m_ui && m_ui->Ready() && m_backend && !m_inFrame;
}

int SdlPlatform::MessageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) {
    if (!CanShowUi()) {
        return SystemMessageBox(text, caption, flags);
    }
    MessageBoxView view(text, caption, flags);
    RunModal(view);
    return view.Result() ? view.Result() : DefaultButton(flags);
}

// Without a window or display: SDL's own box where the desktop offers one, and always a
// line on standard error; with neither, the default button answers.
int SdlPlatform::SystemMessageBox(std::u16string_view text, std::u16string_view caption,
                                  unsigned flags) {
    std::string body = Utf16ToUtf8(text), title = Utf16ToUtf8(caption);
    std::fprintf(stderr, "velmor: %s: %s\n", title.c_str(), body.c_str());
    int answer = DefaultButton(flags);
    std::vector<int> ids = MessageBoxView::Buttons(flags);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (int id : ids) {
        Uint32 buttonFlags = id == answer ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        if (id == MessageBoxView::DismissAnswer(flags)) {
            buttonFlags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        buttons.push_back({buttonFlags, id, MessageBoxView::ButtonCaption(id)});
    }
    SDL_MessageBoxData data{SdlBoxFlags(flags) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                            m_window,
                            title.c_str(),
                            body.c_str(),
                            static_cast<int>(buttons.size()),
                            buttons.data(),
                            nullptr};
    int chosen = -1;
    if (SDL_ShowMessageBox(&data, &chosen) == 0) {
        if (chosen > 0) {
            return chosen;
        }
        int dismissed = MessageBoxView::DismissAnswer(flags);
        return dismissed ? dismissed : answer;
    }
    return answer;
}

int SdlPlatform::RunDialog(DialogModel& dialog) {
    dialog.OnOpen();
    if (dialog.Ended()) {
        return dialog.Result();
    }
    // A dialog before the display starts (the driver choice) gets a renderer of its own.
    bool temporary = m_window && !m_renderer && CreateRenderer(-1);
    if (!CanShowUi()) {
        std::fprintf(stderr, "velmor: the dialog \"%s\" cannot be shown; it is cancelled\n",
                     Utf16ToUtf8(dialog.caption).c_str());
        dialog.OnCommand(kDialogCancel);
        if (!dialog.Ended()) {
            dialog.End(kDialogCancel);
        }
    } else {
        DialogView view(dialog, m_renderer);
        RunModal(view);
    }
    if (temporary) {
        ReleaseDisplay();
    }
    return dialog.Result();
}

const DialogView* SdlPlatform::TopDialog() const {
    return m_modal.empty() ? nullptr : dynamic_cast<const DialogView*>(m_modal.back());
}

// The nested loop of a box or dialog: the game stands still while the picture it showed
// last stays under the box.
void SdlPlatform::RunModal(ModalView& view) {
    m_modal.push_back(&view);
    while (!view.Done() && CanShowUi()) {
        PumpEvents();
        RunUiFrame();
    }
    m_modal.pop_back();
}

// --- events ---

void SdlPlatform::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (m_backend) {
            ImGui_ImplSDL2_ProcessEvent(&e);
        }
        HandleEvent(e);
    }
}

void SdlPlatform::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        OnClose();
        break;
    case SDL_WINDOWEVENT:
        OnWindowEvent(e.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        OnKey(e.key);
        break;
    case SDL_TEXTINPUT:
        OnText(e.text.text);
        break;
    case SDL_MOUSEMOTION:
        OnPointer(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        OnMouseButton(e.button);
        break;
    case SDL_MOUSEWHEEL:
        OnWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        break;
    case SDL_RENDER_DEVICE_RESET:
        // The textures are gone with the device: make them again and have the game
        // draw its whole picture.
        if (m_renderer && m_picture) {
            SDL_DestroyTexture(m_picture);
            m_picture = nullptr;
            m_ui = std::make_unique<ImGuiRenderer>(m_renderer);
            CreatePicture();
        }
        PostMessage({WindowMessage::Kind::Paint, 0, 0});
        break;
    default:
        break;
    }
}

// Exposure needs nothing: every frame draws the kept picture again.
void SdlPlatform::OnWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        OnClose();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        SetActive(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        SetActive(false);
        break;
    default:
        break;
    }
}

void SdlPlatform::OnClose() {
    if (!m_modal.empty()) {
        m_modal.back()->OnClose();
        return;
    }
    PostMessage({WindowMessage::Kind::Close, 0, 0});
}

// A window without the focus reads no keys: what was held is let go, so a key released
// in another program does not stay down here.
void SdlPlatform::SetActive(bool on) {
    if (m_active == on) {
        return;
    }
    m_active = on;
    if (!on) {
        ReleaseAllKeys();
    }
    PostMessage({WindowMessage::Kind::Activate, on ? 1 : 0, 0});
}

void SdlPlatform::ReleaseAllKeys() {
    m_latch.ReleaseAll();
    std::fill(std::begin(m_uiHeld), std::end(m_uiHeld), false);
}

// Under a box, keys answer the box and only their release reaches the game; otherwise
// accelerators become commands and every key its device key.
void SdlPlatform::OnKey(const SDL_KeyboardEvent& e) {
    bool down = e.type == SDL_KEYDOWN;
    SDL_Scancode scancode = e.keysym.scancode;
    int k = DeviceKeyOf(scancode);
    if (!m_modal.empty()) {
        if (down && !e.repeat) {
            if (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) {
                m_modal.back()->OnEnter();
            } else if (scancode == SDL_SCANCODE_ESCAPE) {
                m_modal.back()->OnEscape();
            }
        }
        if (!down && k) {
            m_latch.SetDown(k, false);
        }
        return;
    }
    int command = 0;
    if (down && !e.repeat && m_accelerators) {
        command = m_accelerators->CommandFor(AcceleratorKeyOf(scancode, e.keysym.sym),
                                             KeymodFromSdl(e.keysym.mod));
    }
    if (command) {
        PostMessage({WindowMessage::Kind::Command, command, 0});
    } else if (int unit = down ? ControlCharacter(scancode, e.keysym.mod) : 0) {
        PostMessage({WindowMessage::Kind::Character, unit, 1});
    }
    if (k) {
        m_latch.SetDown(k, down);
    }
}

// Typed text, input-method text included, as UTF-16 units; key data 1 (one stroke).
void SdlPlatform::OnText(const char* text) {
    if (!m_modal.empty()) {
        return;
    }
    for (char16_t unit : Utf8ToUtf16(text)) {
        PostMessage({WindowMessage::Kind::Character, static_cast<int32_t>(unit), 1});
    }
}

// In full screen the bar comes out while the pointer is in the top two rows and goes
// when the pointer leaves it downwards with no menu open.
void SdlPlatform::OnPointer(int x, int y) {
    m_pointerX = x;
    m_pointerY = y;
    if (y < 2) {
        m_barShown = true;
    } else if (y >= m_barHeight && !m_barView.MenuOpen()) {
        m_barShown = false;
    }
    POINT client = Layout().ToClient(x, y);
    m_latch.SetPointer(client.x, client.y);
}

// Decided from the pointer itself, not from the last frame's hover, so a press right
// after a move is judged where it happens.
bool SdlPlatform::UiWantsMouse() const {
    return m_barView.MenuOpen() || (m_barDrawn && m_pointerY >= 0 && m_pointerY < m_barHeight);
}

// A press counts for the game only on the picture, with no box or menu in the way; a
// release always lets the button go.
void SdlPlatform::OnMouseButton(const SDL_MouseButtonEvent& e) {
    OnPointer(e.x, e.y);
    int index = ButtonIndex(e.button);
    if (index < 0) {
        return;
    }
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    m_uiHeld[index] = down;
    m_uiPressed[index] = m_uiPressed[index] || down;
    int k = key::kMouseLeft + index;
    if (!down) {
        m_latch.SetDown(k, false);
        return;
    }
    if (m_modal.empty() && Layout().OnPicture(e.x, e.y) && !UiWantsMouse()) {
        m_latch.SetDown(k, true);
    }
}

// The wheel turns for the game wherever the pointer is, as the mouse device reads it,
// but not while a menu or box is open.
void SdlPlatform::OnWheel(int notches) {
    if (m_modal.empty() && !m_barView.MenuOpen()) {
        m_latch.AddWheel(notches);
    }
}

void SdlPlatform::WaitForEvents() {
    SDL_WaitEventTimeout(nullptr, kEventWaitMs);
}

void SdlPlatform::ReadInput(RawInput& out) {
    m_latch.Read(out);
}

} // namespace velmor
