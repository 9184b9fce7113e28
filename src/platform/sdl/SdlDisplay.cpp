#include "platform/sdl/SdlDisplay.h"

#include "lib/Text.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace velmor {

namespace {

constexpr int kWidth = WindowLayout::kPictureWidth;
constexpr int kHeight = WindowLayout::kPictureHeight;
constexpr int kFrameRate = 60; // the timer's pace where the display gives no sync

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

RECT ToRect(const SDL_Rect& r) {
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

// The usable area of display `display` (without the desktop's panels); a 1× window's size
// when SDL cannot tell.
RECT UsableArea(int display, int barHeight) {
    SDL_Rect usable{0, 0, kWidth, kHeight + barHeight};
    SDL_GetDisplayUsableBounds(display, &usable);
    return ToRect(usable);
}

// A place of the setup as SDL takes it: anywhere is centred.
int WindowPlace(int32_t at) {
    return at == WindowSetup::kAnyPlace ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : at;
}

} // namespace

bool SdlDisplay::StartVideo(std::string& error) {
    // Closing the window asks the player first, so it must not end SDL's event loop.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    // SDL would turn SIGINT and SIGTERM into a close request, which asks the player; the
    // program takes them itself (InstallQuitSignals) and ends without asking.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        error = std::string("no display to open the window on (") + SDL_GetError() +
                "); run with --headless to play without a window";
        return false;
    }
    m_video = true;
    if (SDL_GetNumVideoDisplays() < 1 || InvisibleByChance()) {
        error = "no display to open the window on (SDL found none); run with --headless to "
                "play without a window";
        return false;
    }
    return true;
}

SdlDisplay::~SdlDisplay() {
    Release();
    if (m_window) {
        SDL_DestroyWindow(m_window);
    }
    if (m_video) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    }
}

bool SdlDisplay::OpenWindow(const std::string& title, const WindowSetup& setup, int barHeight) {
    m_baseBarHeight = m_barHeight = barHeight;
    std::vector<RECT> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayBounds(i, &r) == 0) {
            displays.push_back(ToRect(r));
        }
    }
    m_windowed = OpenSetup(setup, displays, UsableArea(0, barHeight), barHeight);
    m_window = SDL_CreateWindow(title.c_str(), WindowPlace(m_windowed.x), WindowPlace(m_windowed.y),
                                m_windowed.width, m_windowed.height,
                                SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window) {
        std::fprintf(stderr, "velmor: the window could not be made: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(m_window, kWidth / 2, (kHeight + barHeight) / 2);
    NoteWindowPlace();
    return true;
}

void SdlDisplay::SetBarHeight(int rows) {
    if (m_baseBarHeight > 0 && rows != m_barHeight) {
        m_barHeight = rows;
        m_changed = true;
    }
}

SIZE SdlDisplay::DrawableSize() const {
    int width = kWidth, height = kHeight + m_barHeight;
    if (m_renderer) {
        SDL_GetRendererOutputSize(m_renderer, &width, &height);
    } else if (m_window) {
        SDL_GetWindowSizeInPixels(m_window, &width, &height);
    }
    return {width, height};
}

void SdlDisplay::PixelRatio(float& x, float& y) const {
    x = y = 1;
    int width = 0, height = 0;
    if (m_window) {
        SDL_GetWindowSize(m_window, &width, &height);
    }
    if (width > 0 && height > 0) {
        SIZE pixels = DrawableSize();
        x = static_cast<float>(pixels.cx) / static_cast<float>(width);
        y = static_cast<float>(pixels.cy) / static_cast<float>(height);
    }
}

// Full screen and a maximised window leave the size to return to as it was.
void SdlDisplay::NoteWindowPlace() {
    if (!m_window ||
        (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED)) != 0) {
        return;
    }
    SDL_GetWindowPosition(m_window, &m_windowed.x, &m_windowed.y);
    SDL_GetWindowSize(m_window, &m_windowed.width, &m_windowed.height);
}

// The place is kept as that of the window's frame, which is where a new window is put: the
// window then opens where it was left rather than a title bar lower.
WindowSetup SdlDisplay::Setup() const {
    WindowSetup setup = m_windowed;
    int top = 0, left = 0;
    if (m_window && setup.x != WindowSetup::kAnyPlace &&
        SDL_GetWindowBordersSize(m_window, &top, &left, nullptr, nullptr) == 0) {
        setup.x -= left;
        setup.y -= top;
    }
    return setup;
}

void SdlDisplay::SetScaling(ScaleMode mode, ScaleFilter filter) {
    m_windowed.mode = mode;
    m_windowed.filter = filter;
    m_sharpStale = true;
    m_changed = true;
}

void SdlDisplay::ResetSize() {
    if (!m_window) {
        return;
    }
    int display = std::max(0, SDL_GetWindowDisplayIndex(m_window));
    SIZE size = FirstStartSize(UsableArea(display, m_baseBarHeight), m_baseBarHeight);
    m_windowed.width = size.cx;
    m_windowed.height = size.cy;
    m_windowed.x = m_windowed.y = WindowSetup::kAnyPlace;
    if (IsFullScreen()) {
        return; // the window comes back so, centred
    }
    SDL_RestoreWindow(m_window);
    SDL_SetWindowSize(m_window, size.cx, size.cy);
    SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    NoteWindowPlace();
    m_changed = true;
}

void SdlDisplay::SetTitle(const std::string& title) {
    if (m_window) {
        SDL_SetWindowTitle(m_window, title.c_str());
    }
}

std::vector<std::u16string> SdlDisplay::DriverNames() const {
    std::vector<std::u16string> names;
    int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info{};
        SDL_GetRenderDriverInfo(i, &info);
        names.push_back(Utf8ToUtf16(info.name ? info.name : "?"));
    }
    return names;
}

bool IsSoftwareRasteriser(std::string_view glRenderer) {
    for (std::string_view name :
         {"llvmpipe", "softpipe", "lavapipe", "swrast", "Software Rasterizer"}) {
        if (glRenderer.find(name) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

namespace {

// Asks for vertical sync first; drivers that cannot sync are taken without it.
SDL_Renderer* MakeRenderer(SDL_Window* window, int driver) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, driver, SDL_RENDERER_PRESENTVSYNC);
    return renderer ? renderer : SDL_CreateRenderer(window, driver, 0);
}

// Whether `renderer` draws with OpenGL on a rasteriser that runs on the CPU.
bool OnSoftwareOpenGl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
        std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    // The renderer's context is current once it is made.
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name && IsSoftwareRasteriser(reinterpret_cast<const char*>(name));
}

int SoftwareDriver() {
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        SDL_RendererInfo info{};
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name &&
            std::strcmp(info.name, "software") == 0) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Drivers that cannot sync are paced by the timer instead. Without a driver chosen (by the
// player's driver choice or SDL_RENDER_DRIVER), OpenGL on a rasteriser that runs on the CPU
// gives way to SDL's own software renderer, which presents the same picture for a fraction
// of the CPU time.
bool SdlDisplay::CreateRenderer(int driver) {
    SDL_Renderer* renderer = MakeRenderer(m_window, driver);
    const bool asked = driver >= 0 || SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
    if (renderer && !asked && OnSoftwareOpenGl(renderer)) {
        const int software = SoftwareDriver();
        if (software >= 0) {
            SDL_DestroyRenderer(renderer);
            // The software renderer draws into the window's own framebuffer, not through
            // another OpenGL texture (the environment may still ask for one).
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer = MakeRenderer(m_window, software);
            if (!renderer) {
                renderer = MakeRenderer(m_window, -1);
            }
        }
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

bool SdlDisplay::CreatePicture() {
    m_picture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  kWidth, kHeight);
    if (!m_picture) {
        std::fprintf(stderr, "velmor: no texture for the picture: %s\n", SDL_GetError());
        return false;
    }
    std::vector<uint8_t> black(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    SDL_UpdateTexture(m_picture, nullptr, black.data(), kWidth * 4);
    m_sharpStale = true;
    m_changed = true;
    return true;
}

void SdlDisplay::DropSharpPicture() {
    if (m_sharp) {
        SDL_DestroyTexture(m_sharp);
        m_sharp = nullptr;
    }
}

void SdlDisplay::Release() {
    DropSharpPicture();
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

bool SdlDisplay::UiReady() const {
    return m_window && m_renderer && m_ui && m_ui->Ready();
}

// The textures are gone with the device: the UI's font and the picture are made again,
// and the game draws its whole picture into the new one.
void SdlDisplay::RestoreTextures() {
    if (m_renderer && m_picture) {
        SDL_DestroyTexture(m_picture);
        m_picture = nullptr;
        DropSharpPicture();
        m_ui = std::make_unique<ImGuiRenderer>(m_renderer);
        CreatePicture();
    }
}

void SdlDisplay::ReloadUiFont() {
    if (m_renderer) {
        m_ui.reset(); // the old texture goes before the atlas names the new one
        m_ui = std::make_unique<ImGuiRenderer>(m_renderer);
        m_changed = true;
    }
}

int SdlDisplay::RefreshRate() const {
    int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) != 0) {
        return 0;
    }
    return mode.refresh_rate;
}

// The back buffer's B, G, R, T bytes are the texture's X, R, G, B words: rows of the
// dirty rectangle are copied unchanged.
void SdlDisplay::UploadFrame(const uint8_t* pixels, int pitch, const RECT& dirty) {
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
    m_sharpStale = true;
    m_changed = true;
}

bool SdlDisplay::IsFullScreen() const {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Desktop full screen keeps the renderer and the picture: only the layout changes.
bool SdlDisplay::SetFullScreen(bool on) {
    if (!m_window || on == IsFullScreen()) {
        return false;
    }
    NoteWindowPlace();
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "velmor: the window could not switch %s full screen: %s\n",
                     on ? "to" : "from", SDL_GetError());
        return false;
    }
    if (!on) {
        SDL_SetWindowSize(m_window, m_windowed.width, m_windowed.height);
        SDL_SetWindowPosition(m_window, WindowPlace(m_windowed.x), WindowPlace(m_windowed.y));
    }
    m_sharpStale = true;
    m_changed = true;
    return true;
}

WindowLayout SdlDisplay::Layout() const {
    SIZE size = DrawableSize();
    return WindowLayout(size.cx, size.cy, IsFullScreen(), m_barHeight, m_windowed.mode);
}

// The sharp filter scales by whole multiples with nearest into a picture of its own, drawn
// again only when the picture changed, and from there the rest of the way with linear.
SDL_Texture* SdlDisplay::SharpPicture(const WindowLayout& layout) {
    SIZE steps = layout.SharpSteps();
    int width = steps.cx * kWidth, height = steps.cy * kHeight;
    int haveWidth = 0, haveHeight = 0;
    if (m_sharp) {
        SDL_QueryTexture(m_sharp, nullptr, nullptr, &haveWidth, &haveHeight);
    }
    if (haveWidth != width || haveHeight != height) {
        DropSharpPicture();
    }
    if (!m_sharp) {
        m_sharp = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_XRGB8888, SDL_TEXTUREACCESS_TARGET,
                                    width, height);
        m_sharpStale = true;
        if (!m_sharp) {
            return nullptr; // the renderer has no targets: plain linear then
        }
        SDL_SetTextureScaleMode(m_sharp, SDL_ScaleModeLinear);
    }
    if (m_sharpStale) {
        SDL_SetTextureScaleMode(m_picture, SDL_ScaleModeNearest);
        SDL_SetRenderTarget(m_renderer, m_sharp);
        SDL_RenderCopy(m_renderer, m_picture, nullptr, nullptr);
        SDL_SetRenderTarget(m_renderer, nullptr);
        m_sharpStale = false;
    }
    return m_sharp;
}

void SdlDisplay::DrawPicture(const WindowLayout& layout) {
    RECT at = layout.Picture();
    SDL_Rect target{at.left, at.top, at.Width(), at.Height()};
    ScaleFilter filter = m_windowed.filter;
    SDL_Texture* source = m_picture;
    if (filter == ScaleFilter::Sharp && !layout.WholeMultiple()) {
        if (SDL_Texture* sharp = SharpPicture(layout)) {
            source = sharp;
        }
    }
    bool nearest =
        filter == ScaleFilter::Nearest || (filter == ScaleFilter::Sharp && layout.WholeMultiple());
    SDL_SetTextureScaleMode(m_picture, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    SDL_RenderCopy(m_renderer, source, nullptr, &target);
}

void SdlDisplay::Compose(const ImDrawData* ui) {
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (m_picture) {
        DrawPicture(Layout());
    }
    if (m_ui) {
        m_ui->Render(ui);
    }
}

bool SdlDisplay::Present(const ImDrawData* ui, bool uiChanged) {
    if (!m_renderer || (!m_changed && !uiChanged)) {
        return false;
    }
    Compose(ui);
    SDL_RenderPresent(m_renderer);
    m_changed = false;
    ++m_presents;
    return true;
}

uint32_t SdlDisplay::MsUntilFrame() const {
    uint64_t now = SDL_GetPerformanceCounter();
    if (now >= m_deadline) {
        return 0;
    }
    uint64_t frequency = SDL_GetPerformanceFrequency();
    return static_cast<uint32_t>(((m_deadline - now) * 1000 + frequency - 1) / frequency);
}

// Frames follow each other at the period without drifting; a late or first frame counts
// from now, without catching up. A present with vertical sync has waited for the display:
// the next frame then counts from it, a little short of the display's period, so that the
// timer never delays a synced frame, while a frame that presents nothing keeps the pace.
void SdlDisplay::EndFrame(bool synced) {
    uint64_t frequency = SDL_GetPerformanceFrequency();
    uint64_t period = frequency / static_cast<uint64_t>(m_vsync ? m_syncRate : kFrameRate);
    uint64_t now = SDL_GetPerformanceCounter();
    if (synced) {
        m_deadline = now + period * 9 / 10;
    } else if (now < m_deadline + period) {
        m_deadline += period;
    } else {
        m_deadline = now + period;
    }
}

bool SdlDisplay::ReadFrame(const ImDrawData* ui, std::vector<uint32_t>& pixels, int& width,
                           int& height) {
    if (!m_renderer || SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0) {
        return false;
    }
    Compose(ui);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    return SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                width * 4) == 0;
}

} // namespace velmor
