// The platform seam: the only way the engine reaches the machine. Two backends
// implement it: sdl/ (a real window, audio and fonts) and headless/ (a virtual clock,
// input from a replay file, frames kept in memory, a trace of what happened). What the
// engine needs before a Platform exists (folders, the environment, the instance lock)
// is in Host.h and FileLock.h beside it.
//
// Every operation runs on the main thread unless its comment says otherwise.
#pragma once

#include "lib/WinTypes.h"
#include "platform/WindowSetup.h"

#include <array>
#include <cstddef>
#include <cstdint>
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
constexpr int kTab = 0x0F;
constexpr int kEnter = 0x1C;
constexpr int kLeftCtrl = 0x1D;
constexpr int kLeftShift = 0x2A;
constexpr int kRightShift = 0x36;
constexpr int kLeftAlt = 0x38;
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
constexpr int kRightAlt = 0xB8;
constexpr int kUp = 0xC8;
constexpr int kLeft = 0xCB;
constexpr int kRight = 0xCD;
constexpr int kDown = 0xD0;
constexpr int kInsert = 0xD2;
constexpr int kMouseLeft = 256;
constexpr int kMouseRight = 257;
constexpr int kMouseMiddle = 258;
// A game controller's buttons as keys after the mouse's, in the numbering of SDL's game
// controllers (PadNames.h names them), then its left stick pushed past its dead zone
// up, down, left and right.
constexpr int kPadFirst = 259;
constexpr int kPadButtons = 15;
constexpr int kStickFirst = kPadFirst + kPadButtons;
constexpr int kCount = kStickFirst + 4;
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

class AcceleratorTable;
class DialogModel;
class MenuModel;
class TraceSink;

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
    // A frame of the game, as DoFrame runs it: PollEvents, then ShowFrame, then the game
    // reads its messages and input, draws, and uploads what changed with UploadFrame; the
    // next frame's ShowFrame shows it.
    //
    // Starts the next frame (FrameNumber counts it) and collects what happened since
    // the last: the SDL backend reads the window's events into messages and input; the
    // headless backend advances its virtual clock one frame and runs the replay's steps.
    virtual void PollEvents() = 0;
    // Shows the picture UploadFrame left, with the menu bar and any open box over it,
    // then waits until the next frame is due (the display's vertical sync, or a 60 Hz
    // timer where there is none). The SDL backend presents only when the picture or the
    // UI changed, and sleeps until the next frame, taking events as they come. The
    // headless backend keeps the uploaded picture and shows nothing, and its clock never
    // waits.
    virtual void ShowFrame() = 0;
    // Removes the next waiting window message; false when none is left.
    bool NextMessage(WindowMessage& out);
    // Whether the game window has the focus (the game stands still without it).
    virtual bool IsActive() = 0;
    // Sleeps until a window event arrives or a short time has passed, while the game
    // stands still; the caller then runs PollEvents and ShowFrame again.
    virtual void WaitForEvents() = 0;

    // --- input ---
    virtual void ReadInput(RawInput& out) = 0;
    // Whether game controllers are ignored entirely (a faulty one sends input by itself):
    // none is opened, and none of their buttons reaches the game, the menu or a box.
    virtual void IgnoreControllers(bool) {}

    // --- the main window and the display ---
    // Creates the main window: a client area of width × height pixels below the menu
    // bar of `menu` (none: no menu bar), captioned `caption`, centred. Keys of
    // `accelerators` (none: no accelerators) send their commands. Menu and table stay
    // the caller's and must outlive the window; the bar follows the menu's changes.
    // False when no window can be made (no display): the backend has said why on
    // standard error.
    virtual bool CreateMainWindow(std::u16string_view caption, int width, int height,
                                  const MenuModel* menu, const AcceleratorTable* accelerators) = 0;
    // Starts the display for the window, in full screen or not; with `chooseDriver` the
    // user picks the driver first. 0 on success; otherwise a failure code, and nothing
    // of the display is left.
    virtual int InitDisplay(bool fullScreen, const DriverChooser& chooseDriver) = 0;
    virtual void ReleaseDisplay() = 0;
    // The display's refresh rate in Hz; 0 when unknown.
    virtual int RefreshRate() = 0;
    // Copies the rectangle `dirty` of an 800 × 600 picture of B, G, R, T bytes (rows
    // `pitch` bytes apart) into the picture the next ShowFrame shows; the rest of that
    // picture stays as it was. The rectangle is cut to the picture; an empty one copies
    // nothing. A backend may copy later, when it needs the picture: the pixels stay as
    // uploaded until the next upload of the same area or until ReleaseFramePixels.
    virtual void UploadFrame(const uint8_t* pixels, int pitch, const RECT& dirty) = 0;
    // The pixels of the uploads so far are about to be freed or drawn over without an
    // upload: a backend that copies late takes what it still needs now.
    virtual void ReleaseFramePixels() {}
    // Whether anyone will look at the picture of the frame being drawn. A window shows
    // every frame; a headless run may read a picture only for a replay's shot. A frame
    // nobody looks at need not be drawn: what it changed is drawn, with what the next
    // frames change, by the first frame that is looked at, and its picture is the same.
    virtual bool FrameSeen() { return true; }
    // The window's place, size and scaling. Given before CreateMainWindow, it says where
    // the window opens: a size or place that fits no display gives the first-start size,
    // centred. Given later, it changes the scaling (mode and filter) only.
    virtual void SetWindowSetup(const WindowSetup& setup) { m_windowSetup = setup; }
    // The setup now; in full screen, the place and size of the window it returns to. The
    // base (and the headless backend, which has no window) answers what it was given.
    virtual WindowSetup GetWindowSetup() { return m_windowSetup; }
    // Puts the window back to its first-start size, centred; in full screen, the window
    // comes back at that size. Nothing without a window.
    virtual void ResetWindowSize() {}
    virtual bool IsFullScreen() = 0;
    // Switches between full screen and the window; IsFullScreen tells whether it
    // worked. The menu bar is hidden in full screen and shown again in the window.
    virtual void SetFullScreen(bool on) = 0;

    // --- message boxes ---
    // Shows a modal box and returns the button chosen (IDOK, IDYES ...). `flags` holds
    // the button set, icon and default button of mb::. Once a signal has told the program to
    // end (QuitSignalled of Host.h), the window's box closes, or is not shown, with the
    // answer Escape gives (Abort where Escape gives none), so that the game can end.
    virtual int MessageBox(std::u16string_view text, std::u16string_view caption,
                           unsigned flags) = 0;

    // --- audio ---
    // Writes the next `frames` interleaved 16-bit stereo frames of the mix to `out`.
    using AudioPull = std::function<void(int16_t* out, size_t frames)>;
    // Opens the audio output for 16-bit stereo at `rate` frames a second; from then until
    // CloseAudio the backend calls `pull` whenever it needs frames. One output at a time.
    //
    // The thread `pull` runs on: the SDL backend calls it on SDL's audio thread, in real
    // time, while the main thread goes on (so it must take only short locks and never wait
    // for the main thread). The headless backend calls it on the main thread inside
    // PollEvents: each frame pulls the frames of its virtual milliseconds (rate × frame-ms /
    // 1000, the remainder carried to the next frame), in pieces of at most 10 ms, so a replay
    // gives the same audio every time.
    //
    // False when there is no audio to open (no device, no sound server): the backend has
    // written one line to standard error, and the game runs silent.
    virtual bool OpenAudio(uint32_t rate, AudioPull pull);
    // Stops pulling: once it returns, `pull` is not called again. Nothing when none is open.
    virtual void CloseAudio();
    // Whether the output pulls in real time on a thread of its own (SDL) rather than from
    // the frame step (headless). The base answers false, and opens no audio.
    virtual bool AudioInRealTime() const { return false; }

    // --- speech and the clipboard ---
    // Connects to the desktop's speech service (speech-dispatcher), which speaks in
    // Japanese with the player's own voice and rate. True when it answers, or when the
    // backend needs none (the headless backend traces what would be spoken); false with
    // `why` set when there is no service: the game then goes on silent. The base has none.
    virtual bool OpenSpeech(std::string& why);
    // Speaks `text`, cutting short what this program was still speaking; the headless
    // backend traces it as `speak "TEXT"`. Nothing when no service is open.
    virtual void Speak(std::u16string_view text);
    // Stops what this program is speaking; nothing when it speaks nothing.
    virtual void StopSpeech() {}
    // Leaves the speech service; Speak does nothing until it is opened again.
    virtual void CloseSpeech() {}
    // Puts `text` on the desktop's clipboard; the headless backend traces it as
    // `clipboard "TEXT"`. The base does nothing.
    virtual void SetClipboardText(std::u16string_view text);

    // --- dialogs ---
    // Runs `dialog` modally until its model ends it (the game stands still meanwhile)
    // and returns its result. Once a signal has told the program to end, the window's
    // dialog is cancelled through its model as its close button would cancel it.
    virtual int RunDialog(DialogModel& dialog) = 0;

    // --- trace ---
    // Records one event of the run ("page", "text", "sound" ...) for replay tests. The
    // line "F<frame> <event> <details>" goes to every trace sink, with each line break
    // inside the details written as the two characters "\n" and carriage returns left
    // out; nothing is formatted while there is no sink.
    void Trace(std::string_view event, std::string_view details = {});
    // The number of the current frame (PollEvents calls so far).
    virtual uint64_t FrameNumber() const = 0;
    // Hands every later trace line to `sink` as well, after the sinks added before it.
    // The sink stays the caller's and must outlive the platform or be removed first;
    // sinks are neither added nor removed while a line is being handed out.
    void AddTraceSink(TraceSink& sink);
    void RemoveTraceSink(TraceSink& sink);

    // An exit code that the backend forces on the run (a replay that timed out);
    // -1 when none.
    virtual int ForcedExitCode() const { return -1; }

protected:
    // Queues a window message for NextMessage, as the backend's events arrive.
    void PostMessage(const WindowMessage& message) { m_messages.push_back(message); }

private:
    std::vector<TraceSink*> m_sinks;
    std::deque<WindowMessage> m_messages;
    WindowSetup m_windowSetup;
};

// The platform the engine runs on; set once by the program's start.
Platform& GetPlatform();
bool HasPlatform();
void SetPlatform(Platform* platform);

// The button a box of `flags` answers with when nobody chooses: its default button.
int DefaultButton(unsigned flags);

} // namespace velmor
