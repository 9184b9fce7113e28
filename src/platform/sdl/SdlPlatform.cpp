#include "platform/sdl/SdlPlatform.h"

#include "lib/ScopeExit.h"
#include "lib/Text.h"
#include "platform/DialogModel.h"
#include "platform/Host.h"
#include "platform/sdl/DialogView.h"
#include "platform/sdl/MessageBoxView.h"
#include "platform/sdl/SystemMessageBox.h"

#include <SDL.h>

#include <cstdio>
#include <utility>

namespace velmor {

namespace {

constexpr uint32_t kEventWaitMs = 100;

} // namespace

std::unique_ptr<Platform> MakeSdlPlatform(std::string& error) {
    return SdlPlatform::Create(error);
}

std::unique_ptr<SdlPlatform> SdlPlatform::Create(std::string& error) {
    std::unique_ptr<SdlPlatform> platform(new SdlPlatform);
    if (!platform->m_display.StartVideo(error)) {
        return nullptr;
    }
    if (!platform->m_ui.Start()) {
        error = "the window's menus and boxes could not be set up";
        return nullptr;
    }
    return platform;
}

// The renderer goes before ImGui's context (its font texture is the context's), the UI
// and then the display as the members they are, the display closing the window and SDL's
// video last.
SdlPlatform::~SdlPlatform() {
    CloseAudio();
    ReleaseDisplay();
}

bool SdlPlatform::OpenAudio(uint32_t rate, AudioPull pull) {
    return m_audio.Open(rate, std::move(pull));
}

void SdlPlatform::CloseAudio() {
    m_audio.Close();
}

void SdlPlatform::Speak(std::u16string_view text) {
    m_speech.Speak(Utf16ToUtf8(text));
}

void SdlPlatform::SetClipboardText(std::u16string_view text) {
    if (SDL_SetClipboardText(Utf16ToUtf8(text).c_str()) != 0) {
        std::fprintf(stderr, "velmor: cannot copy to the clipboard: %s\n", SDL_GetError());
    }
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

// The picture is WindowLayout's 800 × 600: the window's size comes from the setup.
bool SdlPlatform::CreateMainWindow(std::u16string_view caption, int, int, const MenuModel* menu,
                                   const AcceleratorTable* accelerators) {
    std::string title = Utf16ToUtf8(caption);
    m_input.SetAccelerators(accelerators);
    m_ui.SetMenu(menu);
    if (m_display.Window()) {
        m_display.SetTitle(title);
        return true;
    }
    if (!m_display.OpenWindow(title, Platform::GetWindowSetup(), m_ui.BarHeightFor(menu))) {
        return false;
    }
    m_ui.Bind(m_display.Window());
    m_input.StartText();
    m_input.StartControllers();
    return true;
}

int SdlPlatform::InitDisplay(bool fullScreen, const DriverChooser& chooseDriver) {
    if (!m_display.Window()) {
        return kNoWindow;
    }
    ReleaseDisplay();
    int driver = -1;
    if (chooseDriver) {
        std::vector<std::u16string> names = m_display.DriverNames();
        driver = chooseDriver(names);
        if (driver < 0 || driver >= static_cast<int>(names.size())) {
            driver = -1;
        }
    }
    if (!m_display.CreateRenderer(driver)) {
        return kNoRenderer;
    }
    if (!m_display.CreatePicture()) {
        ReleaseDisplay();
        return kNoTexture;
    }
    if (fullScreen) {
        SetFullScreen(true);
    }
    return 0;
}

void SdlPlatform::ReleaseDisplay() {
    m_display.Release();
}

int SdlPlatform::RefreshRate() {
    return m_display.RefreshRate();
}

void SdlPlatform::UploadFrame(const uint8_t* pixels, int pitch, const RECT& dirty) {
    m_display.UploadFrame(pixels, pitch, dirty);
}

// Before the window exists the setup is kept for OpenWindow; afterwards only the scaling
// changes.
void SdlPlatform::SetWindowSetup(const WindowSetup& setup) {
    Platform::SetWindowSetup(setup);
    m_display.SetScaling(setup.mode, setup.filter);
}

WindowSetup SdlPlatform::GetWindowSetup() {
    return m_display.Window() ? m_display.Setup() : Platform::GetWindowSetup();
}

void SdlPlatform::ResetWindowSize() {
    m_display.ResetSize();
}

bool SdlPlatform::IsFullScreen() {
    return m_display.IsFullScreen();
}

// The bar that the pointer brought out in full screen goes in and out with the switch, and
// the mouse buttons of the game with it.
void SdlPlatform::SetFullScreen(bool on) {
    if (m_display.SetFullScreen(on)) {
        m_ui.PutBarAway();
        m_input.DisplaySwitched();
    }
}

void SdlPlatform::ResizeWindow(int width, int height) {
    if (m_display.Window()) {
        SDL_SetWindowSize(m_display.Window(), width, height);
    }
}

WindowLayout SdlPlatform::Layout() const {
    return m_display.Layout();
}

// --- frames ---

void SdlPlatform::PollEvents() {
    ++m_frame;
    PumpEvents();
}

void SdlPlatform::ShowFrame() {
    RunUiFrame();
}

// One frame of the window: the UI drawn over the picture and shown when something
// changed, and the time to the next frame waited; then what a box's user chose in it.
void SdlPlatform::RunUiFrame() {
    if (!CanShowUi()) {
        WaitForFrame(false);
        return;
    }
    bool uiChanged = false;
    if (m_ui.NeedsFrame(m_modal)) {
        if (int command = m_ui.DrawFrame(m_modal)) {
            PostMessage({WindowMessage::Kind::Command, command, 0});
        }
        uiChanged = m_ui.Changed();
    }
    bool shown = m_display.Present(m_ui.DrawData(), uiChanged);
    WaitForFrame(shown);
    m_modal.AfterFrame();
}

// Sleeps until the next frame is due, taking the window's events as they come, so that a
// game that only waits costs next to nothing. A present with vertical sync has already
// waited for the display.
void SdlPlatform::WaitForFrame(bool shown) {
    bool synced = shown && m_display.HasVsync();
    if (!synced) {
        while (uint32_t ms = m_display.MsUntilFrame()) {
            WaitAndPump(ms);
        }
    }
    m_display.EndFrame(synced);
}

bool SdlPlatform::ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height) {
    return m_display.ReadFrame(m_ui.DrawData(), pixels, width, height);
}

// --- boxes and dialogs ---

bool SdlPlatform::CanShowUi() const {
    return m_display.UiReady() && m_ui.CanDraw();
}

// A box that a signal to end closes, or that is asked for after one, is answered as
// Escape would answer it, so that the frame after it can end the game.
int SdlPlatform::MessageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) {
    if (!CanShowUi()) {
        return SystemMessageBox(m_display.Window(), text, caption, flags);
    }
    MessageBoxView view(text, caption, flags);
    RunModal(view);
    if (view.Result()) {
        return view.Result();
    }
    return QuitSignalled() ? MessageBoxView::QuitAnswer(flags) : DefaultButton(flags);
}

// A dialog that cannot be shown, or that a signal to end closes, is cancelled as its close
// button would cancel it, so that the model puts back what it changed.
int SdlPlatform::RunDialog(DialogModel& dialog) {
    dialog.OnOpen();
    if (dialog.Ended()) {
        return dialog.Result();
    }
    // A dialog before the display starts (the driver choice) gets a renderer of its own.
    bool temporary = m_display.Window() && !m_display.Renderer() && m_display.CreateRenderer(-1);
    ScopeExit release([&] {
        if (temporary) {
            ReleaseDisplay();
        }
    });
    if (!CanShowUi()) {
        std::fprintf(stderr, "velmor: the dialog \"%s\" cannot be shown; it is cancelled\n",
                     Utf16ToUtf8(dialog.caption).c_str());
    } else {
        DialogView view(dialog, m_display.Renderer());
        RunModal(view);
    }
    if (!dialog.Ended()) {
        dialog.OnCommand(kDialogCancel);
    }
    if (!dialog.Ended()) {
        dialog.End(kDialogCancel);
    }
    return dialog.Result();
}

const DialogView* SdlPlatform::TopDialog() const {
    return m_modal.TopDialog();
}

// The nested loop of a box or dialog runs while the boxes can be shown and the program is
// not told to end.
void SdlPlatform::RunModal(ModalView& view) {
    m_modal.Run(view, [this] {
        if (!CanShowUi() || QuitSignalled()) {
            return false;
        }
        PumpEvents();
        RunUiFrame();
        return true;
    });
}

// --- events ---

void SdlPlatform::PumpEvents(const SDL_Event* first) {
    m_input.BeginPump();
    if (first) {
        m_ui.ProcessEvent(*first);
        HandleEvent(*first);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        m_ui.ProcessEvent(e);
        HandleEvent(e);
    }
    m_input.EndPump();
}

void SdlPlatform::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_QUIT:
        OnClose();
        break;
    case SDL_WINDOWEVENT:
        OnWindowEvent(e.window);
        break;
    case SDL_RENDER_TARGETS_RESET:
        m_display.MarkChanged();
        break;
    case SDL_RENDER_DEVICE_RESET:
        // The game draws its whole picture into the new texture.
        m_display.RestoreTextures();
        PostMessage({WindowMessage::Kind::Paint, 0, 0});
        break;
    default:
        m_input.Handle(e);
        break;
    }
}

// A window uncovered, resized or restored shows the kept picture again at the next frame.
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
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        m_display.NoteWindowPlace();
        m_display.MarkChanged();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
        m_display.MarkChanged();
        break;
    default:
        break;
    }
}

void SdlPlatform::OnClose() {
    if (ModalView* top = m_modal.Top()) {
        top->OnClose();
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
        m_input.ReleaseAll();
    }
    PostMessage({WindowMessage::Kind::Activate, on ? 1 : 0, 0});
}

// The event is taken, not peeked at: SDL's poll marker would otherwise stay in the queue
// and end the next pump before the events behind it.
void SdlPlatform::WaitAndPump(uint32_t ms) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(ms)) == 1) {
        PumpEvents(&e);
    }
}

void SdlPlatform::WaitForEvents() {
    WaitAndPump(kEventWaitMs);
}

void SdlPlatform::ReadInput(RawInput& out) {
    m_input.Read(out);
}

} // namespace velmor
