/*
 * Keeps one process-wide settings record and maps it to and from the "velmor" section of
 * velmor.ini, a record of the data folder and the path of that file alongside it. LoadSettings
 * picks the data folder from XDG_DATA_HOME, then HOME, then the base folder, creates it, and fills
 * the record through ReadSettings, which reads missing or unreadable values as defaults.
 * SaveSettings loads the file again, lays the record over it with WriteSettings and saves it, so
 * keys of other sections and other keys are kept. SaveSettings writes nothing until a LoadSettings
 * call has set the file path.
 */
#include "misc/Settings.h"

#include "lib/Format.h"
#include "lib/Text.h"
#include "misc/Debug.h"
#include "misc/ProfileFile.h"
#include "platform/Host.h"
#include "platform/Platform.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace velmor {

namespace {

// Every key lives here, the key bindings included, since ReadKeyBindings and WriteKeyBindings are
// passed this section.
constexpr std::u16string_view kSection = u"velmor";

// Reads an integer as a profile reader does, so hand-edited files read the same
// everywhere: blanks, a sign, digits, and nothing after the digits matters; no digits is
// 0, and too large a number saturates.
int32_t ToInt(std::u16string_view text, size_t& pos) {
    // Blanks are the space and the characters tab through carriage return (tab, line feed,
    // vertical tab, form feed, CR).
    while (pos < text.size() && (text[pos] == u' ' || (text[pos] >= u'\t' && text[pos] <= u'\r'))) {
        ++pos;
    }
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) {
        negative = text[pos++] == u'-';
    }
    int64_t value = 0;
    for (; pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9'; ++pos) {
        // The clamp at INT32_MAX + 1 lets "-2147483648" reach INT32_MIN after negation, while
        // "99999999999" stops at 2147483648 and the positive branch below lowers it to INT32_MAX.
        value = std::min<int64_t>(value * 10 + (text[pos] - u'0'), int64_t{INT32_MAX} + 1);
    }
    value = negative ? -value : std::min<int64_t>(value, INT32_MAX);
    return static_cast<int32_t>(value);
}

int32_t ToInt(std::u16string_view text) {
    size_t pos = 0;
    return ToInt(text, pos);
}

// Numbers kept as bytes keep their low 8 bits.
uint8_t Byte(int32_t value) {
    // Example: 300 keeps 44, and -1 becomes 255.
    return static_cast<uint8_t>(value & 0xFF);
}

// "%d,%d,%d,%d": a part that is missing, or after one that does not match, is 0.
std::array<uint8_t, 4> ToColor(std::u16string_view text) {
    // Parts must follow each other directly: "10,20,x" gives 10,20,0,0, and "10 ,20" stops at the
    // blank before the comma and gives 10,0,0,0.
    std::array<uint8_t, 4> color{};
    size_t pos = 0;
    for (size_t i = 0; i < color.size(); ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != u',') {
                break;
            }
            ++pos;
        }
        size_t start = pos;
        int32_t value = ToInt(text, pos);
        // ToInt moves past blanks and a sign without any digits, so a moved position alone proves
        // nothing; the character before the new position must be a digit. pos is at least 1 here,
        // as it passed start.
        if (pos == start || (text[pos - 1] < u'0' || text[pos - 1] > u'9')) {
            break; // no digits
        }
        color[i] = Byte(value);
    }
    return color;
}

// Reads the keys of section "velmor". A key that is missing, and for most keys one
// that is empty, takes its default: the value of a default-made record.
class SettingsReader {
public:
    explicit SettingsReader(const ProfileFile& profile) : m_profile(profile) {}

    // The text of `key`; `ifMissing` when the file lacks the key.
    std::u16string Text(std::u16string_view key, std::u16string_view ifMissing = {}) const {
        return m_profile.Get(kSection, key, ifMissing);
    }
    // An integer; a missing or empty value gives `fallback`.
    int32_t Int(std::u16string_view key, int32_t fallback) const {
        // Text gives an empty string for a missing key, so a missing and an empty value both take
        // `fallback`.
        std::u16string text = Text(key);
        return text.empty() ? fallback : ToInt(text);
    }
    // An integer where missing, empty and negative values give `fallback`.
    int32_t Count(std::u16string_view key, int32_t fallback) const {
        int32_t value = Int(key, fallback);
        return value < 0 ? fallback : value;
    }
    // A switch or volume byte: missing or empty gives `fallback`, negative gives 0.
    uint8_t Level(std::u16string_view key, uint8_t fallback) const {
        int32_t value = Int(key, fallback);
        // Non-negative values keep only their low 8 bits, so 256 reads as 0 and 255 as 255.
        return value < 0 ? 0 : Byte(value);
    }

private:
    const ProfileFile& m_profile;
};

void ReadRecord(const SettingsReader& in, SETTINGS& s) {
    // A default-made record, whose fields are the defaults of every key below.
    const SETTINGS d;
    // Only "1" turns full screen on; anything else written there is the window.
    std::u16string fullScreen = in.Text(u"FullScreen");
    // Find trims blanks, so " 1 " also counts as "1"; "2" or "yes" give 0.
    s.fullScreen = fullScreen.empty() ? d.fullScreen : (fullScreen == u"1" ? 1 : 0);
    s.displaySpeed = Byte(in.Int(u"DisplaySpeed", d.displaySpeed));
    s.textSkip1 = Byte(in.Int(u"TextSkip1", d.textSkip1));
    s.textSkip2 = Byte(in.Int(u"TextSkip2", d.textSkip2));
    s.stepBackAsk = Byte(in.Int(u"StepBackAsk", d.stepBackAsk));
    s.wheelStepBack = Byte(in.Int(u"WheelStepBack", d.wheelStepBack));
    std::u16string color = in.Text(u"BaseColor");
    s.baseColor = color.empty() ? d.baseColor : ToColor(color);
    // An empty face name stays empty: the font code then picks the default Japanese face.
    s.fontName = in.Text(u"FontName", d.fontName).substr(0, kFontNameChars);
    s.enableVoice = in.Level(u"EnableVoice", d.enableVoice);
    s.enableBgm = in.Level(u"EnableBgm", d.enableBgm);
    s.enableSe = in.Level(u"EnableSe", d.enableSe);
    s.mainVolume = in.Level(u"MainVolume", d.mainVolume);
    s.bgmVolume = in.Level(u"BgmVolume", d.bgmVolume);
    s.voiceVolume = in.Level(u"VoiceVolume", d.voiceVolume);
    s.seVolume = in.Level(u"SeVolume", d.seVolume);
    // A size that kTextSizes does not list reads as its first entry.
    s.textSize = TextSizeFor(in.Int(u"TextSize", d.textSize));
}

std::u16string Number(int32_t value) {
    return Format(u"%d", value);
}

// The scale modes and filters by the words the file writes for them; a word the file does
// not know gives the default.
constexpr std::array<std::u16string_view, 3> kScaleModeWords{u"integer", u"fit", u"stretch"};
constexpr std::array<std::u16string_view, 3> kScaleFilterWords{u"nearest", u"linear", u"sharp"};

// Matching is exact and case-sensitive ("Fit" takes the fallback); an array position is taken as
// the enum value, so the words must follow the order of E.
template <typename E>
E FromWord(const std::array<std::u16string_view, 3>& words, std::u16string_view word, E fallback) {
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == word) {
            return static_cast<E>(i);
        }
    }
    return fallback;
}

template <typename E>
std::u16string Word(const std::array<std::u16string_view, 3>& words, E value) {
    // The inverse of FromWord: the enum value is the array position of its word.
    return std::u16string(words[static_cast<size_t>(value)]);
}

// The window's place: an empty or missing value is "anywhere" (centred).
std::u16string Place(int32_t value) {
    return value == WindowSetup::kAnyPlace ? std::u16string() : Number(value);
}

// Values out of range are kept as written: the window checks them against the displays
// when it opens, and falls back to its first-start size.
WindowSetup ReadWindowSetup(const SettingsReader& in) {
    const WindowSetup d;
    WindowSetup w;
    w.x = in.Int(u"WindowX", d.x);
    w.y = in.Int(u"WindowY", d.y);
    w.width = in.Int(u"WindowWidth", d.width);
    w.height = in.Int(u"WindowHeight", d.height);
    w.mode = FromWord(kScaleModeWords, in.Text(u"ScaleMode"), d.mode);
    w.filter = FromWord(kScaleFilterWords, in.Text(u"ScaleFilter"), d.filter);
    return w;
}

void WriteWindowSetup(ProfileFile& out, const WindowSetup& w) {
    out.Set(kSection, u"WindowX", Place(w.x));
    out.Set(kSection, u"WindowY", Place(w.y));
    out.Set(kSection, u"WindowWidth", Number(w.width));
    out.Set(kSection, u"WindowHeight", Number(w.height));
    out.Set(kSection, u"ScaleMode", Word(kScaleModeWords, w.mode));
    out.Set(kSection, u"ScaleFilter", Word(kScaleFilterWords, w.filter));
}

// Any nonzero byte is written as "1", so fields written through Flag read back as 0 or 1 only.
std::u16string Flag(uint8_t value) {
    return value ? u"1" : u"0";
}

} // namespace

// The full-screen value comes from `fullScreen`, not from s.fullScreen, so the caller decides what
// is written; the list order is the order in which keys new to the file are added.
std::vector<SettingValue> SettingValues(const SETTINGS& s, bool fullScreen) {
    const auto& c = s.baseColor;
    return {
        {u"FullScreen", fullScreen ? u"1" : u"0"},
        {u"DisplaySpeed", Flag(s.displaySpeed)},
        {u"TextSkip1", Flag(s.textSkip1)},
        {u"TextSkip2", Flag(s.textSkip2)},
        {u"StepBackAsk", Flag(s.stepBackAsk)},
        {u"WheelStepBack", Flag(s.wheelStepBack)},
        {u"BaseColor", Format(u"%d,%d,%d,%d", c[0], c[1], c[2], c[3])},
        {u"FontName", std::u16string(std::u16string_view(s.fontName).substr(0, kFontNameChars))},
        {u"EnableVoice", Number(s.enableVoice)},
        {u"EnableBgm", Number(s.enableBgm)},
        {u"EnableSe", Number(s.enableSe)},
        {u"MainVolume", Number(s.mainVolume)},
        {u"BgmVolume", Number(s.bgmVolume)},
        {u"VoiceVolume", Number(s.voiceVolume)},
        {u"SeVolume", Number(s.seVolume)},
        {u"TextSize", Number(TextSizeFor(s.textSize))},
    };
}

// Records are compared by the text each field would be written as, so a change that writes the
// same text (displaySpeed 2 to 3, both "1") is not reported; the result keeps the order of
// `after`.
std::vector<SettingValue> ChangedSettings(const SETTINGS& before, const SETTINGS& after) {
    const std::vector<SettingValue> old = SettingValues(before, before.fullScreen != 0);
    std::vector<SettingValue> changed;
    for (const SettingValue& v : SettingValues(after, after.fullScreen != 0)) {
        const bool same = std::any_of(old.begin(), old.end(), [&](const SettingValue& o) {
            return o.key == v.key && o.value == v.value;
        });
        if (!same) {
            changed.push_back(v);
        }
    }
    return changed;
}

namespace {

void WriteRecord(ProfileFile& out, const SETTINGS& s, bool fullScreen) {
    for (const SettingValue& v : SettingValues(s, fullScreen)) {
        out.Set(kSection, v.key, v.value);
    }
}

template <size_t N>
int32_t IndexOf(const std::array<int32_t, N>& table, int32_t value, int32_t fallback) {
    for (size_t i = 0; i < N; ++i) {
        if (table[i] == value) {
            return static_cast<int32_t>(i);
        }
    }
    return fallback;
}

template <size_t N>
int32_t ValueAt(const std::array<int32_t, N>& table, int32_t index, int32_t fallback) {
    // An index outside the table is replaced by `fallback`, which is used as an index unchecked.
    // Example: index -1 reads table[fallback].
    bool inside = index >= 0 && static_cast<size_t>(index) < N;
    return table[static_cast<size_t>(inside ? index : fallback)];
}

bool IsAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

// A lone "/" stays as it is; "a//" becomes "a".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

void ShowFolderError(const std::string& folder) {
    std::u16string text = Format(u"Error: 無効なディレクトリ名です。(%s)", Utf8ToUtf16(folder));
    if (HasPlatform()) {
        GetPlatform().MessageBox(text, u"エラー", mb::kOk | mb::kIconWarning);
    } else {
        std::fprintf(stderr, "エラー: %s\n", Utf16ToUtf8(text).c_str());
    }
}

// The state LoadSettings fills in: settingsPath stays empty until a data folder is made, which is
// what SaveSettings tests.
struct ProcessSettings {
    SettingsRecord settings;
    std::string dataFolder;
    std::string settingsPath;
};

// Made on first use, and shared by GetSettings, LoadSettings, SaveSettings and GetDataFolder.
ProcessSettings& Process() {
    static ProcessSettings process;
    return process;
}

ReadingAids ReadReadingAids(const SettingsReader& in) {
    const ReadingAids d;
    ReadingAids r;
    // Only 1 turns a reading aid on; 2 or -1 read as off.
    r.selfVoicing = in.Int(u"SelfVoicing", d.selfVoicing) == 1 ? 1 : 0;
    r.selfVoicingOverVoices =
        in.Int(u"SelfVoicingOverVoices", d.selfVoicingOverVoices) == 1 ? 1 : 0;
    // Unlike the numbers, an empty TextLog stays empty: only a missing key takes the default.
    r.textLog = in.Text(u"TextLog", d.textLog);
    r.textClipboard = in.Int(u"TextClipboard", d.textClipboard) == 1 ? 1 : 0;
    return r;
}

void WriteReadingAids(ProfileFile& profile, const ReadingAids& r) {
    profile.Set(kSection, u"SelfVoicing", Flag(r.selfVoicing));
    profile.Set(kSection, u"SelfVoicingOverVoices", Flag(r.selfVoicingOverVoices));
    profile.Set(kSection, u"TextLog", r.textLog);
    profile.Set(kSection, u"TextClipboard", Flag(r.textClipboard));
}

} // namespace

int32_t MessageWaitForIndex(int32_t index) {
    return ValueAt(kMessageWaitValues, index, kDefaultMessageWaitIndex);
}

int32_t MessageSkipForIndex(int32_t index) {
    return ValueAt(kMessageSkipValues, index, kDefaultMessageSkipIndex);
}

int32_t MessageWaitIndex(int32_t value) {
    return IndexOf(kMessageWaitValues, value, kDefaultMessageWaitIndex);
}

int32_t MessageSkipIndex(int32_t value) {
    return IndexOf(kMessageSkipValues, value, kDefaultMessageSkipIndex);
}

int32_t TextSizeFor(int32_t percent) {
    // The same rule as reading: a percent that kTextSizes does not list becomes its first entry.
    return std::find(kTextSizes.begin(), kTextSizes.end(), percent) != kTextSizes.end()
               ? percent
               : kTextSizes[0];
}

int32_t FrameSkipFor(int32_t skipFrame) {
    // Example: 3 gives 2, while 1, 0 and negative values give 0.
    return std::max(0, skipFrame - 1);
}

SettingsRecord ReadSettings(const ProfileFile& profile) {
    SettingsReader in(profile);
    const SettingsRecord d;
    SettingsRecord s;
    ReadRecord(in, s);
    // Count gives the default for negative values, so no count read here is below zero.
    s.skipFrame = in.Count(u"SkipFrame", d.skipFrame);
    s.refreshRate = in.Count(u"RefreshRate", d.refreshRate);
    s.soundFreq = in.Count(u"SoundFreq", d.soundFreq);
    s.soundPriority = in.Count(u"SoundPriority", d.soundPriority);
    s.streamSize = in.Count(u"StreamSize", d.streamSize);
    // The file keeps the index of the message wait, not the value: the default index is found from
    // the default value, the file's index is looked up, and an index outside the table gives the
    // default index's value.
    s.messageWait = MessageWaitForIndex(in.Count(u"MessageWait", MessageWaitIndex(d.messageWait)));
    s.messageSkip = MessageSkipForIndex(in.Count(u"MessageSkip", MessageSkipIndex(d.messageSkip)));
    s.options = in.Text(u"Options", d.options);
    s.window = ReadWindowSetup(in);
    s.muteInBackground = in.Int(u"MuteInBackground", d.muteInBackground) == 1 ? 1 : 0;
    s.reading = ReadReadingAids(in);
    // The bindings read the profile itself, with their own fallback rules per entry.
    s.bindings = ReadKeyBindings(profile, kSection);
    s.ignoreControllers = in.Int(u"IgnoreControllers", d.ignoreControllers) == 1 ? 1 : 0;
    return s;
}

void WriteSettings(ProfileFile& profile, const SettingsRecord& settings, bool fullScreen) {
    WriteRecord(profile, settings, fullScreen);
    profile.Set(kSection, u"SkipFrame", Number(settings.skipFrame));
    profile.Set(kSection, u"RefreshRate", Number(settings.refreshRate));
    profile.Set(kSection, u"SoundFreq", Number(settings.soundFreq));
    profile.Set(kSection, u"SoundPriority", Number(settings.soundPriority));
    profile.Set(kSection, u"StreamSize", Number(settings.streamSize));
    profile.Set(kSection, u"MessageWait", Number(MessageWaitIndex(settings.messageWait)));
    profile.Set(kSection, u"MessageSkip", Number(MessageSkipIndex(settings.messageSkip)));
    WriteWindowSetup(profile, settings.window);
    profile.Set(kSection, u"MuteInBackground", Flag(settings.muteInBackground));
    WriteReadingAids(profile, settings.reading);
    WriteKeyBindings(profile, kSection, settings.bindings);
    profile.Set(kSection, u"IgnoreControllers", Flag(settings.ignoreControllers));
}

SettingsEnvironment SettingsEnvironment::FromProcess(const std::string& baseFolder) {
    // Missing variables are expected to come back empty, which DataFolderFor treats as not
    // absolute.
    return {baseFolder, EnvironmentValue("XDG_DATA_HOME"), EnvironmentValue("HOME")};
}

std::string DataFolderFor(const SettingsEnvironment& environment) {
    const std::string kTail = "/tessaly/velmor_trial";
    // A relative XDG_DATA_HOME is passed over. Example: HOME "/home/u/" with no XDG_DATA_HOME
    // gives "/home/u/.local/share" followed by kTail.
    if (IsAbsolute(environment.xdgDataHome)) {
        return WithoutTrailingSlashes(environment.xdgDataHome) + kTail;
    }
    if (IsAbsolute(environment.home)) {
        return WithoutTrailingSlashes(environment.home) + "/.local/share" + kTail;
    }
    // With neither variable absolute the base folder is used as it is, or "." when it is empty.
    std::string base = WithoutTrailingSlashes(environment.baseFolder);
    return base.empty() ? "." : base;
}

bool CreateDataFolder(const std::string& folder) {
    // The added slash lets the loop reach the last component, and starting the search at 1 skips
    // the root slash of an absolute path: "/a/b" makes "/a", then "/a/b". The error shows this
    // path with its trailing slash.
    std::string path = folder + "/";
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (path[slash - 1] == '/') {
            continue; // "a//b" names the same folder as "a/b"
        }
        if (!MakeFolder(path.substr(0, slash))) {
            ShowFolderError(path);
            return false;
        }
    }
    return true;
}

SettingsRecord& GetSettings() {
    return Process().settings;
}

bool LoadSettings(const std::string& baseFolder) {
    return LoadSettings(SettingsEnvironment::FromProcess(baseFolder));
}

bool LoadSettings(const SettingsEnvironment& environment) {
    ProcessSettings& p = Process();
    std::string folder = DataFolderFor(environment);
    // On failure the process state stays as it was, so before a successful load SaveSettings keeps
    // refusing.
    if (!CreateDataFolder(folder)) {
        return false;
    }
    p.dataFolder = folder;
    p.settingsPath = folder + "/velmor.ini";
    ProfileFile profile;
    // A file that cannot be read still leaves an empty profile, so every setting takes its default
    // and the load counts as done.
    if (!profile.Load(p.settingsPath)) {
        DebugPrint(u"velmor.ini cannot be read; the default settings are used\n");
    }
    p.settings = ReadSettings(profile);
    return true;
}

bool SaveSettings(bool fullScreen) {
    ProcessSettings& p = Process();
    if (p.settingsPath.empty()) {
        return false;
    }
    // Read the file again, so that keys and sections written by others are kept; a file
    // that exists but cannot be read is left alone rather than replaced by ours.
    ProfileFile profile;
    // Load is true for a missing file, so a first save makes the file.
    if (!profile.Load(p.settingsPath)) {
        DebugPrint(u"velmor.ini cannot be read; the settings are not written\n");
        return false;
    }
    // Checked after the load: a file not yet there is not read-only.
    if (ProfileFile::IsReadOnly(p.settingsPath)) {
        DebugPrint(u"velmor.ini is read-only; the settings are not written\n");
        return false;
    }
    WriteSettings(profile, p.settings, fullScreen);
    if (!profile.Save(p.settingsPath)) {
        DebugPrint(u"velmor.ini cannot be written\n");
        return false;
    }
    return true;
}

const std::string& GetDataFolder() {
    return Process().dataFolder;
}

} // namespace velmor
