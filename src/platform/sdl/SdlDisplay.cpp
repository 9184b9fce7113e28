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

bool SdlDisplay::OpenWindow(const std::string& title, int width, int height, int barHeight) {
    m_barHeight = barHeight;
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height + barHeight, SDL_WINDOW_SHOWN);
    if (!m_window) {
        std::fprintf(stderr, "velmor: the window could not be made: %s\n", SDL_GetError());
        return false;
    }
    return true;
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

// Asks for vertical sync first; drivers that cannot sync are taken without it and
// paced by the timer instead.
bool SdlDisplay::CreateRenderer(int driver) {
    SDL_Renderer* renderer = SDL_CreateRenderer(m_window, driver, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        renderer = SDL_CreateRenderer(m_window, driver, 0);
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
    SDL_SetTextureScaleMode(m_picture, SDL_ScaleModeLinear);
    std::vector<uint8_t> black(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    SDL_UpdateTexture(m_picture, nullptr, black.data(), kWidth * 4);
    return true;
}

void SdlDisplay::Release() {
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
        m_ui = std::make_unique<ImGuiRenderer>(m_renderer);
        CreatePicture();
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
}

bool SdlDisplay::IsFullScreen() const {
    return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Desktop full screen keeps the renderer and the picture: only the layout changes.
bool SdlDisplay::SetFullScreen(bool on) {
    if (!m_window || on == IsFullScreen()) {
        return false;
    }
    if (SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::fprintf(stderr, "velmor: the window could not switch %s full screen: %s\n",
                     on ? "to" : "from", SDL_GetError());
        return false;
    }
    if (!on) {
        SDL_SetWindowSize(m_window, kWidth, kHeight + m_barHeight);
        SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    return true;
}

WindowLayout SdlDisplay::Layout() const {
    int width = kWidth, height = kHeight + m_barHeight;
    bool full = false;
    if (m_window) {
        SDL_GetWindowSize(m_window, &width, &height);
        full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
    }
    return WindowLayout(width, height, full, m_barHeight);
}

void SdlDisplay::Compose(const ImDrawData* ui) {
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    if (m_picture) {
        RECT at = Layout().Picture();
        SDL_Rect target{at.left, at.top, at.Width(), at.Height()};
        SDL_RenderCopy(m_renderer, m_picture, nullptr, &target);
    }
    if (m_ui) {
        m_ui->Render(ui);
    }
}

void SdlDisplay::Present(const ImDrawData* ui) {
    Compose(ui);
    SDL_RenderPresent(m_renderer);
}

// Waits for the next frame's time. With vertical sync the present has already waited;
// the timer then only keeps frames a little shorter than the display's, for the times
// the sync does not hold (a hidden window), without ever delaying a synced frame.
void SdlDisplay::PaceFrame() {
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
