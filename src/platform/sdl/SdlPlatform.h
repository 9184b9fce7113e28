// The SDL backend: a real window with a menu bar, presentation, keyboard and mouse,
// message boxes and dialogs, and the audio output. SdlPlatform is the window build's one
// Platform and holds the order of things (a frame, the nested loops of boxes, start and
// end); each job is a part of its own: the display, the UI frame, the open boxes, the
// input and the audio output.
#pragma once

#include "platform/Platform.h"
#include "platform/SpeechService.h"
#include "platform/sdl/DialogView.h"
#include "platform/sdl/MenuBarView.h"
#include "platform/sdl/ModalStack.h"
#include "platform/sdl/SdlAudioOutput.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlUi.h"
#include "platform/sdl/WindowLayout.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

union SDL_Event;
struct SDL_WindowEvent;

namespace velmor {

// Starts SDL's video and events. None when that fails (no display): `error` says why.
std::unique_ptr<Platform> MakeSdlPlatform(std::string& error);

class SdlPlatform final : public Platform {
public:
    // Starts SDL's video and the UI; none with `error` set when there is no display.
    // One at a time per process.
    static std::unique_ptr<SdlPlatform> Create(std::string& error);
    ~SdlPlatform() override;

    uint32_t Milliseconds() override;
    uint64_t Counter() override;
    uint64_t CounterFrequency() override;

    // Collects the window's events into messages and input.
    void PollEvents() override;
    // Draws and shows the frame: the game picture, the menu bar and any open box, paced
    // by the display's vertical sync or by a 60 Hz timer where there is none.
    void ShowFrame() override;
    bool IsActive() override { return m_active; }
    void WaitForEvents() override;

    void ReadInput(RawInput& out) override;
    void IgnoreControllers(bool ignore) override { m_input.IgnoreControllers(ignore); }
    // How many game controllers are open.
    size_t Controllers() const { return m_input.Controllers(); }

    // Opens the window where and as large as the window setup says (SetWindowSetup; its
    // first-start size where it suits no display); `width` × `height` is the picture at 1×,
    // which the window scales.
    bool CreateMainWindow(std::u16string_view caption, int width, int height, const MenuModel* menu,
                          const AcceleratorTable* accelerators) override;
    int InitDisplay(bool fullScreen, const DriverChooser& chooseDriver) override;
    void ReleaseDisplay() override;
    int RefreshRate() override;
    void UploadFrame(const uint8_t* pixels, int pitch, const RECT& dirty) override;
    void SetWindowSetup(const WindowSetup& setup) override;
    WindowSetup GetWindowSetup() override;
    void ResetWindowSize() override;
    bool IsFullScreen() override;
    void SetFullScreen(bool on) override;

    int MessageBox(std::u16string_view text, std::u16string_view caption, unsigned flags) override;
    int RunDialog(DialogModel& dialog) override;

    // An SDL audio device of the system's default output (SDL_AUDIODRIVER picks the
    // driver); `pull` runs on SDL's audio thread.
    bool OpenAudio(uint32_t rate, AudioPull pull) override;
    void CloseAudio() override;
    bool AudioInRealTime() const override { return true; }

    bool OpenSpeech(std::string& why) override { return m_speech.Open(why); }
    void Speak(std::u16string_view text) override;
    void StopSpeech() override { m_speech.Stop(); }
    void CloseSpeech() override { m_speech.Close(); }
    void SetClipboardText(std::u16string_view text) override;

    uint64_t FrameNumber() const override { return m_frame; }

    // Failure codes of InitDisplay.
    static constexpr int kNoWindow = 1;
    static constexpr int kNoRenderer = 2;
    static constexpr int kNoTexture = 3;

    // --- what tests look at ---
    // Draws the last frame again and reads it back from the renderer: width × height
    // pixels of 0xAARRGGBB. False without a display.
    bool ReadFrame(std::vector<uint32_t>& pixels, int& width, int& height);
    // The height of the menu bar above the picture; 0 without a menu.
    int MenuBarHeight() const { return m_display.BarHeight(); }
    // Whether the last frame drew the menu bar.
    bool MenuBarShown() const { return m_ui.BarDrawn(); }
    const MenuBarView& MenuBar() const { return m_ui.MenuBar(); }
    // The dialog on top of the open boxes and dialogs; none when the top is a box or
    // nothing is open.
    const DialogView* TopDialog() const;
    WindowLayout Layout() const;
    // Called after every frame of a box's or dialog's nested loop (none: nothing).
    void SetModalFrameHook(std::function<void()> hook) { m_modal.SetFrameHook(std::move(hook)); }
    // Whether frames are paced by the display's vertical sync.
    bool HasVsync() const { return m_display.HasVsync(); }
    // How many frames were presented so far.
    uint64_t Presents() const { return m_display.Presents(); }
    // Sets the window's size in desktop units, as a hand dragging its edge would.
    void ResizeWindow(int width, int height);

private:
    SdlPlatform() = default;

    bool CanShowUi() const;
    void RunModal(ModalView& view);
    void RunUiFrame();
    void WaitForFrame(bool shown);

    // Hands the waiting events (after `first`, one already taken) to the UI and the input.
    void PumpEvents(const SDL_Event* first = nullptr);
    // Sleeps until an event comes or `ms` milliseconds have passed; pumps what came.
    void WaitAndPump(uint32_t ms);
    void HandleEvent(const SDL_Event& e);
    void OnWindowEvent(const SDL_WindowEvent& e);
    void OnClose();
    void SetActive(bool on);

    // Each part may use those above it; they end the other way round, the display last,
    // taking SDL's video with it.
    SdlDisplay m_display;
    SdlUi m_ui{m_display};
    ModalStack m_modal;
    SdlInput m_input{m_display, m_ui, m_modal,
                     [this](const WindowMessage& message) { PostMessage(message); }};
    SdlAudioOutput m_audio;
    SpeechService m_speech;

    bool m_active = true;
    uint64_t m_frame = 0;
};

} // namespace velmor
