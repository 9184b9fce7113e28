// The user's settings: the record the settings dialogs work on, the further values of
// the settings file, the per-user data folder, and the file "velmor.ini" in it.
//
// The file is read once before the window exists and written back in full once at the
// end of the run; in between, the menus and dialogs change the record in memory.
#pragma once

#include "misc/KeyBindings.h"
#include "platform/WindowSetup.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmor {

class ProfileFile;

// The face name of the message font holds at most this many characters.
constexpr size_t kFontNameChars = 31;

// The values the `MessageWait` and `MessageSkip` indices stand for, and the indices a
// value outside the tables falls back to (those of the defaults).
constexpr std::array<int32_t, 4> kMessageWaitValues{0, 50, 200, 400};
constexpr std::array<int32_t, 5> kMessageSkipValues{0, 1, 100, 600, 1000};
constexpr int32_t kDefaultMessageWaitIndex = 2;
constexpr int32_t kDefaultMessageSkipIndex = 3;

// The sizes the message text is drawn at, in percent of its normal size.
constexpr std::array<int32_t, 3> kTextSizes{100, 125, 150};
// `percent` when it is one of kTextSizes, else 100.
int32_t TextSizeFor(int32_t percent);

// The settings record, copied whole into and out of the settings dialogs. The member
// initialisers are the defaults, for the whole program: a key missing from the file
// takes the value of a default-made record.
struct SETTINGS {
    uint8_t fullScreen = 0;                             // 1: start in full screen
    uint8_t displaySpeed = 0;                           // 1: skip the screen's transition effects
    uint8_t textSkip1 = 1;                              // non-zero: skipping stops at unread pages
    uint8_t textSkip2 = 1;                              // non-zero: skip and auto end at a choice
    uint8_t stepBackAsk = 1;                            // non-zero: a step back asks first
    uint8_t wheelStepBack = 0;                          // non-zero: the wheel up steps back
    std::array<uint8_t, 4> baseColor{64, 64, 240, 160}; // message window: R, G, B, opacity
    std::u16string fontName = u"ＭＳ 明朝";             // message font; at most kFontNameChars
    uint8_t enableVoice = 1;                            // voices on
    uint8_t enableBgm = 1;                              // music on
    uint8_t enableSe = 1;                               // sound effects on
    uint8_t mainVolume = 50;                            // master volume, percent
    uint8_t bgmVolume = 50;                             // music volume, percent
    uint8_t voiceVolume = 50;                           // voice volume, percent
    uint8_t seVolume = 50;                              // effect volume, percent
    int32_t textSize = 100; // message text size, percent: one of kTextSizes

    bool operator==(const SETTINGS&) const = default;
};

// What helps the player read: the speech service and a copy of each message for other
// programs.
struct ReadingAids {
    uint8_t selfVoicing = 0;           // 1: messages, choices and menus are spoken
    uint8_t selfVoicingOverVoices = 0; // 1: a line the game voices is spoken too
    std::u16string textLog;            // a file each message is appended to; empty: none
    uint8_t textClipboard = 0;         // 1: each message is copied to the clipboard

    bool operator==(const ReadingAids&) const = default;
};

// Everything the settings file holds in memory: the record and the further values.
struct SettingsRecord : SETTINGS {
    int32_t skipFrame = 1;     // draw speed: 1 normal, 2, 4, 8, 16 times; 0 automatic
    int32_t refreshRate = 0;   // full-screen refresh rate asked for, Hz; 0 the display's
    int32_t soundFreq = 0;     // output rate: 0 44,100 Hz, 1 22,050 Hz, 2 11,025 Hz
    int32_t soundPriority = 0; // above 0: the streaming thread runs at the highest priority
    int32_t streamSize = 4;    // stream segment length, eighths of a second
    // Text display speed, percent of the base character delay (200).
    int32_t messageWait = kMessageWaitValues[kDefaultMessageWaitIndex];
    // Auto-mode wait, the value of its menu item (600).
    int32_t messageSkip = kMessageSkipValues[kDefaultMessageSkipIndex];
    std::u16string options; // further command-line switches (read only)
    // The window's place, size and scaling (WindowX, WindowY, WindowWidth, WindowHeight,
    // ScaleMode, ScaleFilter); written back as the window was left.
    WindowSetup window;
    uint8_t muteInBackground = 0; // 1: no sound while the window is in the background
    ReadingAids reading;          // self-voicing, the text log, the clipboard
    // The keys and controller buttons of the game's actions (Bind.GoOn, Bind.Skip ...).
    KeyBindings bindings = KeyBindings::Defaults();
    uint8_t ignoreControllers = 0; // 1: game controllers are ignored entirely

    bool operator==(const SettingsRecord&) const = default;
};

// One key of the settings file with its value, as the file writes it.
struct SettingValue {
    std::u16string key;
    std::u16string value;
};
// The record's keys and values in the file's order; `fullScreen` is written for FullScreen.
std::vector<SettingValue> SettingValues(const SETTINGS& s, bool fullScreen);
// The keys whose values `after` changes from `before`, with their new values.
std::vector<SettingValue> ChangedSettings(const SETTINGS& before, const SETTINGS& after);

// The value of an index; an index outside the table gives the default index's value.
int32_t MessageWaitForIndex(int32_t index);
int32_t MessageSkipForIndex(int32_t index);
// The index of a value; a value outside the table gives the default index. These are
// the text display speed index (0 fastest .. 3 slow) and the auto speed index (0 none,
// 1 fastest .. 4 slow) that the message window and the menus work with.
int32_t MessageWaitIndex(int32_t value);
int32_t MessageSkipIndex(int32_t value);

// The frames the screen lets pass between two pictures at the drawing speed `skipFrame`
// (the `SkipFrame` setting): n - 1 for one picture in n frames. Automatic (0) starts by
// drawing every frame; the main loop then times each picture and lets a frame pass for
// every 16 ms it took.
int32_t FrameSkipFor(int32_t skipFrame);

// Reads every key of section "velmor"; absent keys take their defaults.
SettingsRecord ReadSettings(const ProfileFile& profile);
// Writes the 34 keys (all but `Options`) into section "velmor", in the file's order.
// `fullScreen` is the mode the display actually ran in.
void WriteSettings(ProfileFile& profile, const SettingsRecord& settings, bool fullScreen);

// Where the per-user data folder comes from.
struct SettingsEnvironment {
    std::string baseFolder;  // the installation folder, used when no home is known
    std::string xdgDataHome; // $XDG_DATA_HOME; empty when unset
    std::string home;        // $HOME; empty when unset

    // The environment of this process.
    static SettingsEnvironment FromProcess(const std::string& baseFolder);
};

// The data folder, without a trailing "/": $XDG_DATA_HOME, else $HOME/.local/share (each
// only when it is an absolute path), followed by "tessaly/velmor_trial"; the base folder
// when neither is usable.
std::string DataFolderFor(const SettingsEnvironment& environment);
// Creates the folder level by level where it is missing. False when a level cannot be
// made or is not a folder; the user has then been shown "Error: 無効なディレクトリ名です。".
bool CreateDataFolder(const std::string& folder);

// The process-wide settings, as the game uses them.
SettingsRecord& GetSettings();
// Finds and creates the data folder and reads "velmor.ini" into GetSettings(). False when
// the data folder cannot be made: the user has been told and the process must end with
// exit code 1.
bool LoadSettings(const std::string& baseFolder);
bool LoadSettings(const SettingsEnvironment& environment);
// Writes GetSettings() back to "velmor.ini", keeping the file's other keys and sections.
// False when it could not be written (a debug line says why).
bool SaveSettings(bool fullScreen);
// The per-user data folder, without a trailing "/" (save files are "<folder>/save.dat");
// empty before LoadSettings.
const std::string& GetDataFolder();

} // namespace velmor
