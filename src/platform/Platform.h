// The platform seam: the only way the engine reaches the machine. Two backends
// implement it: sdl/ (a real window, audio and fonts) and headless/ (a virtual clock,
// input from a replay file, frames kept in memory, a trace of what happened).
//
// Every operation runs on the main thread unless its comment says otherwise.
#pragma once

#include "lib/WinTypes.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

// Device key numbers: 0-255 keyboard scan codes, 256-258 the mouse buttons.
namespace key {
constexpr int kEscape = 0x01;
constexpr int kEnter = 0x1C;
constexpr int kLeftCtrl = 0x1D;
constexpr int kSpace = 0x39;
constexpr int kF1 = 0x3B; // F1-F10 are 0x3B-0x44
constexpr int kF11 = 0x57;
constexpr int kF12 = 0x58;
constexpr int kKeypad7 = 0x47;
constexpr int kKeypad8 = 0x48;
constexpr int kKeypad9 = 0x49;
constexpr int kKeypad4 = 0x4B;
constexpr int kKeypad6 = 0x4D;
constexpr int kKeypad1 = 0x4F;
constexpr int kKeypad2 = 0x50;
constexpr int kKeypad3 = 0x51;
constexpr int kKeypad0 = 0x52;
constexpr int kKeypad5 = 0x4C;
constexpr int kKeypadEnter = 0x9C;
constexpr int kRightCtrl = 0x9D;
constexpr int kUp = 0xC8;
constexpr int kLeft = 0xCB;
constexpr int kRight = 0xCD;
constexpr int kDown = 0xD0;
constexpr int kInsert = 0xD2;
constexpr int kMouseLeft = 256;
constexpr int kMouseRight = 257;
constexpr int kMouseMiddle = 258;
constexpr int kCount = 259;
} // namespace key

// What the keyboard and mouse look like right now, as the backend sees them.
struct RawInput {
    std::array<bool, key::kCount> down{}; // every key and button that is held
    int32_t mouseX = 0;                   // cursor in client coordinates; may lie outside
    int32_t mouseY = 0;
    int32_t wheel = 0; // wheel movement since the previous read, in notches × 120
};

// A window event, as PumpMessages dispatches them.
struct WindowMessage {
    enum class Kind {
        Close,     // the user asked to close the window
        Activate,  // value: 1 active, 0 inactive
        Character, // value: the UTF-16 unit typed; data: key data
        Command,   // value: menu or accelerator command id
        Paint,     // the window needs its picture again
    } kind = Kind::Paint;
    int32_t value = 0;
    int32_t data = 0;
};

class DialogModel;
class MenuModel;

// Picks one display driver of a list of their descriptions: its index, or -1 for none
// (the first is used then).
using DriverChooser = std::function<int(const std::vector<std::u16string>& descriptions)>;

class Platform {
public:
    Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
    virtual ~Platform();

    // --- time ---
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual uint32_t Milliseconds() = 0;
    // A high-resolution counter and its ticks per second.
    virtual uint64_t Counter() = 0;
    virtual uint64_t CounterFrequency() = 0;

    // --- frames and window events ---
    // Called once per game frame, before its messages are read: the SDL backend
    // collects window events; the headless backend advances its clock and replay.
    virtual void BeginFrame() = 0;
    // Removes the next waiting window message; false when none is left.
    bool NextMessage(WindowMessage& out);
    // Whether the game window has the focus (the game stands still without it).
    virtual bool IsActive() = 0;
    // Waits briefly for events while the game stands still; then BeginFrame again.
    virtual void WaitForEvents() = 0;

    // --- input ---
    virtual void ReadInput(RawInput& out) = 0;

    // --- the main window and the display ---
    // Creates the main window: a client area of width × height pixels below the menu
    // bar of `menu` (none: no menu bar), captioned `caption`, centred. The menu stays
    // the caller's and must outlive the window; the bar follows its changes. False when
    // no window can be made (no display): the backend has said why on standard error.
    virtual bool CreateMainWindow(std::u16string_view caption, int width, int height,
                                  const MenuModel* menu) = 0;
    // Starts the display for the window, in full screen or not; with `chooseDriver` the
    // user picks the driver first. 0 on success; otherwise a failure code, and nothing
    // of the display is left.
    virtual int InitDisplay(bool fullScreen, const DriverChooser& chooseDriver) = 0;
    virtual void ReleaseDisplay() = 0;
    // The display's refresh rate in Hz; 0 when unknown.
    virtual int RefreshRate() = 0;
    // Shows the rectangle `dirty` of an 800 × 600 picture of B, G, R, T bytes.
    virtual void Present(const uint8_t* pixels, int pitch, const RECT& dirty) = 0;
    virtual bool IsFullScreen() = 0;
    // Switches between full screen and the window; IsFullScreen tells whether it
    // worked. The menu bar is hidden in full screen and shown again in the window.
    virtual void SetFullScreen(bool on) = 0;

    // --- message boxes ---
    // Shows a modal box and returns the button chosen (IDOK, IDYES ...). `flags` holds
    // the button set, icon and default button of mb::.
    virtual int MessageBox(std::u16string_view text, std::u16string_view caption,
                           unsigned flags) = 0;

    // --- dialogs ---
    // Runs `dialog` modally until its model ends it (the game stands still meanwhile)
    // and returns its result.
    virtual int RunDialog(DialogModel& dialog) = 0;

    // --- trace ---
    // Records one event of the run ("page", "text", "sound" ...) for replay tests;
    // nothing when no trace file was asked for. Events are one line each.
    void Trace(std::string_view event, std::string_view details = {});
    // The number of the current frame (BeginFrame calls so far).
    virtual uint64_t FrameNumber() const = 0;
    // Opens the trace file; false when it cannot be written.
    bool OpenTrace(const std::string& path);

    // An exit code that the backend forces on the run (a replay that timed out);
    // -1 when none.
    virtual int ForcedExitCode() const { return -1; }

protected:
    // Queues a window message for NextMessage, as the backend's events arrive.
    void PostMessage(const WindowMessage& message) { m_messages.push_back(message); }
    // Called for each trace line, after it was written, so a backend can watch them.
    virtual void OnTrace(std::string_view line) { (void)line; }

private:
    std::FILE* m_trace = nullptr;
    std::deque<WindowMessage> m_messages;
};

// The platform the engine runs on; set once by the program's start.
Platform& GetPlatform();
bool HasPlatform();
void SetPlatform(Platform* platform);

// The button a box of `flags` answers with when nobody chooses: its default button.
int DefaultButton(unsigned flags);

} // namespace velmor
