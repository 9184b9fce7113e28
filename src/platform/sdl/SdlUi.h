// The window's UI, drawn with Dear ImGui over the game picture once a frame: the menu bar
// (in full screen brought out by the pointer at the top of the screen) and the open boxes
// and dialogs. The pointer, the buttons and the keys it sees are those of the window's
// events, so synthesised events count as a hand's; a button or key pressed and released
// between two frames is seen held for one frame, as a press, since ImGui reads only what is
// down when a frame starts.
#pragma once

#include "platform/MenuModel.h"
#include "platform/sdl/MenuBarView.h"
#include "platform/sdl/ModalStack.h"
#include "platform/sdl/SdlDisplay.h"

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

struct SDL_Window;
struct ImGuiContext;
struct ImDrawData;
union SDL_Event;

namespace velmor {

class SdlUi {
public:
    // The UI lies over `display`, which must outlive it; the UI sets the height of its bar.
    explicit SdlUi(SdlDisplay& display) : m_display(display) {}
    // Unbinds the window and ends the ImGui context; the window must still be there.
    ~SdlUi();
    SdlUi(const SdlUi&) = delete;
    SdlUi& operator=(const SdlUi&) = delete;

    // Makes the ImGui context with the shared UI font; false when that fails. The menu bar
    // and the boxes scale with the window (UiScaleFor), their font and spacing alike.
    bool Start();
    // The height of the bar drawn for `menu`; 0 without a menu.
    int BarHeightFor(const MenuModel* menu) const;
    // Binds ImGui's SDL side to the window, which then reads its keyboard and clipboard.
    void Bind(SDL_Window* window);
    // The menu of the bar; none: no bar. It stays the caller's.
    void SetMenu(const MenuModel* menu) { m_menu = menu, m_wake = true; }
    // Whether a frame can be drawn now: the window is bound and no frame is being drawn.
    bool CanDraw() const { return m_bound && !m_drawing; }

    // Hands a window event to ImGui's SDL side; keys are kept here.
    void ProcessEvent(const SDL_Event& e);
    // The pointer moved to x, y of the window.
    void OnPointer(int x, int y);
    // Mouse button `index` (0 left, 1 right, 2 middle) went down or up.
    void OnButton(int index, bool down);
    // Every button goes up: the window lost the focus, or the display switched.
    void ReleaseButtons();
    // Every key goes up: the window lost the focus.
    void ReleaseKeys();
    // The press of the key with SDL scancode `scancode` is not ImGui's: a key field took it.
    void ForgetKey(int scancode);
    // A controller's button (PadNames.h) went down or up, and its left stick's directions
    // (up, down, left, right): ImGui's navigation in boxes, dialogs and an open menu.
    void OnPadButton(int button, bool down);
    void OnPadStick(const std::array<bool, 4>& stick);
    // Every controller button goes up.
    void ReleasePad();
    // Whether ImGui's navigation has an item in focus (its highlight shown).
    bool NavFocused() const;
    // Whether the mouse is the bar's now: a menu is open, or the pointer is on the bar.
    bool WantsMouse() const;
    bool MenuOpen() const { return m_barView.MenuOpen(); }
    // Opens the bar's first menu for the keys (Alt tapped alone) or a controller (Start);
    // in full screen the bar comes out for it.
    void OpenMenuBar() { m_barView.OpenFirstMenu(), m_barShown = true, m_wake = true; }
    // The full screen was switched: the bar the pointer brought out goes in.
    void PutBarAway() { m_barShown = false, m_wake = true; }

    // Whether a frame of the UI is due: an event came, a box is open, a menu is open or
    // changed, or the last frame changed something. Otherwise the last frame's draw lists
    // still hold, and drawing them again would cost time for nothing.
    bool NeedsFrame(const ModalStack& modal) const;
    // Draws one ImGui frame: the bar (inactive under a box) and every view of `modal`.
    // Returns the command of the item chosen in the bar; 0 when none was.
    int DrawFrame(ModalStack& modal);
    // The draw lists of the last frame; none before the first.
    const ImDrawData* DrawData() const;
    const MenuBarView& MenuBar() const { return m_barView; }
    // Whether the last frame drew the menu bar.
    bool BarDrawn() const { return m_barDrawn; }
    // Whether the last frame looks different from the one before it.
    bool Changed() const { return m_changed; }

private:
    void OnKey(int scancode, bool down, unsigned mods);
    void FollowScale();
    void FeedMouse();
    void FeedKeys();
    void FeedPad();

    SdlDisplay& m_display;
    ImGuiContext* m_context = nullptr;
    float m_scale = 1;    // the scale m_display's UI is drawn at
    bool m_bound = false; // ImGui's SDL side is bound to the window
    bool m_drawing = false;

    const MenuModel* m_menu = nullptr;
    MenuBarView m_barView;
    bool m_barShown = false; // full screen: the pointer brought the bar out
    bool m_barDrawn = false;
    uint64_t m_fingerprint = 0; // of the last frame's draw lists
    bool m_changed = true;
    bool m_wake = true;         // something happened that the next frame must see
    uint64_t m_menuVersion = 0; // the menu's version the last frame drew

    int m_pointerX = -1; // window coordinates; -1 before the pointer was seen
    int m_pointerY = -1;
    // Per button: held, and pressed since the last frame (a click within one frame
    // still reaches ImGui).
    bool m_held[3] = {};
    bool m_pressed[3] = {};
    // The same for the keys, by SDL scancode as ImGui's key map numbers them, and the
    // modifiers (SDL_Keymod) held now and with the keys pressed since the last frame.
    static constexpr size_t kKeys = 512;
    std::bitset<kKeys> m_keyHeld;
    std::bitset<kKeys> m_keyPressed;  // went down since the last frame
    std::bitset<kKeys> m_keyReleased; // went up since the last frame
    std::bitset<kKeys> m_keyFedDown;  // ImGui saw it down in the last frame
    unsigned m_mods = 0;
    unsigned m_pressedMods = 0;
    // A controller's buttons held, and pressed since the last frame, then its stick.
    std::bitset<16> m_padHeld;
    std::bitset<16> m_padPressed;
    std::array<bool, 4> m_stick{};
};

} // namespace velmor
