// The display of the window build: SDL's video, the main window, its renderer with the
// 800 × 600 game picture as a texture, full screen, putting the picture and the UI's draw
// lists together and presenting them, and the pace of frames (the display's vertical sync,
// or a 60 Hz timer where there is none).
#pragma once

#include "lib/WinTypes.h"
#include "platform/sdl/ImGuiRenderer.h"
#include "platform/sdl/WindowLayout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct ImDrawData;

namespace velmor {

// Whether an OpenGL renderer string (GL_RENDERER) names a rasteriser that draws on the CPU,
// as Mesa's llvmpipe and softpipe do where there is no graphics device (a virtual machine,
// a remote desktop, a virtual X server). There SDL's own software renderer presents a frame
// for a fraction of the CPU time.
bool IsSoftwareRasteriser(std::string_view glRenderer);

class SdlDisplay {
public:
    SdlDisplay() = default;
    // Lets go of the renderer, closes the window and stops SDL's video.
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // Starts SDL's video and timer; false with `error` set when there is no display a
    // player would see.
    bool StartVideo(std::string& error);

    // Opens the window where `setup` says, or at the first-start size, centred, where it
    // suits no display (OpenSetup): resizable, with the high-density drawable. At 1× it
    // holds the 800 × 600 picture below `barHeight` rows for the menu bar. False when no
    // window can be made; standard error says why.
    bool OpenWindow(const std::string& title, const WindowSetup& setup, int barHeight);
    void SetTitle(const std::string& title);
    // None before OpenWindow.
    SDL_Window* Window() const { return m_window; }
    // The rows above the picture that the menu bar takes in a window, in pixels; 0 without a
    // menu.
    int BarHeight() const { return m_barHeight; }
    // The menu bar's rows at 1×, in desktop units; 0 without a menu.
    int BaseBarHeight() const { return m_baseBarHeight; }
    // The UI was scaled: its bar now takes `rows` pixels.
    void SetBarHeight(int rows);
    // The drawable's size in pixels.
    SIZE DrawableSize() const;
    // Pixels of the drawable per desktop unit of the window, across and down.
    void PixelRatio(float& x, float& y) const;
    // The window's place, size and scaling; in full screen, those of the window it returns
    // to.
    WindowSetup Setup() const;
    // Changes the scale mode and filter.
    void SetScaling(ScaleMode mode, ScaleFilter filter);
    // Back to the first-start size, centred (in full screen: once it returns to a window).
    void ResetSize();
    // The window moved or changed its size: a window (not full screen) keeps its place and
    // size to return to and to remember.
    void NoteWindowPlace();

    // The names of SDL's render drivers, in the order their indices count.
    std::vector<std::u16string> DriverNames() const;
    // A renderer for the window with driver `driver` (-1: the first that works), with
    // vertical sync where the driver has it. False when there is none; standard error
    // says why.
    bool CreateRenderer(int driver);
    // The texture of the game picture, black at first. False when the renderer gives none.
    bool CreatePicture();
    // Lets go of the renderer and its textures; the window stays.
    void Release();
    SDL_Renderer* Renderer() const { return m_renderer; }
    // Whether the renderer can draw the UI's lists.
    bool UiReady() const;
    // The textures went with a reset of the render device: makes them again.
    void RestoreTextures();
    // The UI's font atlas changed: uploads it again.
    void ReloadUiFont();

    // The display's refresh rate in Hz; 0 when unknown.
    int RefreshRate() const;
    // Copies the dirty rectangle of an 800 × 600 B, G, R, T picture into the texture.
    void UploadFrame(const uint8_t* pixels, int pitch, const RECT& dirty);
    bool IsFullScreen() const;
    // Switches desktop full screen on or off; false when nothing changed.
    bool SetFullScreen(bool on);
    WindowLayout Layout() const;

    // Draws the picture and `ui` (none: no UI) and shows them, but only when something
    // changed since the last time they were shown: the picture was uploaded to, the window
    // needs its picture again (MarkChanged), or `uiChanged`. True when it presented.
    bool Present(const ImDrawData* ui, bool uiChanged);
    // The window shows something else than the last present: it was resized, uncovered,
    // switched or its render targets were lost, so the next Present draws everything again.
    void MarkChanged() { m_changed = m_sharpStale = true; }
    // Milliseconds until the next frame is due, rounded up; 0 when it is due.
    uint32_t MsUntilFrame() const;
    // A frame ends: sets the time of the next. `synced` tells that it presented with
    // vertical sync, which has already waited for the display.
    void EndFrame(bool synced);
    // Draws the picture and `ui` again and reads them back: width × height pixels of
    // 0xAARRGGBB. False without a renderer.
    bool ReadFrame(const ImDrawData* ui, std::vector<uint32_t>& pixels, int& width, int& height);
    // Whether frames are paced by the display's vertical sync.
    bool HasVsync() const { return m_vsync; }
    // How many frames Present has shown.
    uint64_t Presents() const { return m_presents; }

private:
    void Compose(const ImDrawData* ui);
    void DrawPicture(const WindowLayout& layout);
    SDL_Texture* SharpPicture(const WindowLayout& layout);
    void DropSharpPicture();

    bool m_video = false; // SDL's video is started
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_picture = nullptr;
    std::unique_ptr<ImGuiRenderer> m_ui; // the UI's lists drawn with m_renderer
    SDL_Texture* m_sharp = nullptr;      // the picture at whole multiples, for the sharp filter
    bool m_sharpStale = true;            // m_sharp does not hold the picture yet
    int m_baseBarHeight = 0;
    int m_barHeight = 0;
    WindowSetup m_windowed; // the window's place, size and scaling out of full screen
    bool m_vsync = false;
    int m_syncRate = 60;     // the display's refresh rate while synced
    uint64_t m_deadline = 0; // the performance counter's time of the next frame
    bool m_changed = true;   // the window needs the next Present to draw
    uint64_t m_presents = 0;
};

} // namespace velmor
