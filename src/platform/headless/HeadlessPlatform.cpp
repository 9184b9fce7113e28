#include "platform/headless/HeadlessPlatform.h"

#include "lib/Text.h"
#include "platform/AcceleratorTable.h"
#include "platform/DialogModel.h"
#include "platform/KeyNames.h"
#include "platform/MenuModel.h"
#include "platform/PadNames.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <png.h>

namespace velmor {

namespace {
constexpr int kWidth = 800;
constexpr int kHeight = 600;

const char* AnswerName(int id) {
    switch (id) {
    case IDOK:
        return "ok";
    case IDCANCEL:
        return "cancel";
    case IDABORT:
        return "abort";
    case IDRETRY:
        return "retry";
    case IDIGNORE:
        return "ignore";
    case IDYES:
        return "yes";
    case IDNO:
        return "no";
    default:
        return "?";
    }
}

// The buttons a box of `flags` shows.
bool HasButton(unsigned flags, int id) {
    switch (flags & mb::kButtonsMask) {
    case mb::kOk:
        return id == IDOK;
    case mb::kOkCancel:
        return id == IDOK || id == IDCANCEL;
    case mb::kAbortRetryIgnore:
        return id == IDABORT || id == IDRETRY || id == IDIGNORE;
    case mb::kYesNoCancel:
        return id == IDYES || id == IDNO || id == IDCANCEL;
    case mb::kYesNo:
        return id == IDYES || id == IDNO;
    case mb::kRetryCancel:
        return id == IDRETRY || id == IDCANCEL;
    default:
        return id == IDOK;
    }
}

// The accelerator key of a device key, as a US keyboard labels it; 0 for a key that
// is none.
int AcceleratorKeyOf(int deviceKey) {
    static const char kRows[][11] = {"1234567890", "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const int kRowStarts[] = {0x02, 0x10, 0x1E, 0x2C};
    for (size_t row = 0; row < 4; ++row) {
        int column = deviceKey - kRowStarts[row];
        if (column >= 0 && column < static_cast<int>(std::strlen(kRows[row]))) {
            return kRows[row][column];
        }
    }
    if (deviceKey == key::kEnter || deviceKey == key::kKeypadEnter) {
        return accelkey::kEnter;
    }
    if (deviceKey >= key::kF1 && deviceKey < key::kF1 + 10) {
        return accelkey::kF1 + (deviceKey - key::kF1);
    }
    if (deviceKey == key::kF11 || deviceKey == key::kF12) {
        return accelkey::kF1 + 10 + (deviceKey - key::kF11);
    }
    return 0;
}

// The modifiers among the keys held.
unsigned HeldModifiers(const RawInput& input) {
    auto held = [&](int a, int b) { return input.down[a] || input.down[b]; };
    unsigned mods = 0;
    mods |= held(key::kLeftShift, key::kRightShift) ? keymod::kShift : 0;
    mods |= held(key::kLeftCtrl, key::kRightCtrl) ? keymod::kCtrl : 0;
    mods |= held(key::kLeftAlt, key::kRightAlt) ? keymod::kAlt : 0;
    return mods;
}

bool ParseValue(const std::string& text, int& out) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || p != text.data() + text.size() || v < INT_MIN || v > INT_MAX) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// Whether the player could give control `c` the value `v`.
bool Accepts(const DialogControl& c, int v) {
    switch (c.kind) {
    case DialogControl::Kind::Check:
        return v == 0 || v == 1;
    case DialogControl::Kind::Radio:
        return v == 1; // a radio is chosen, never cleared by itself
    case DialogControl::Kind::Slider:
        return v >= c.min && v <= c.max;
    case DialogControl::Kind::Combo:
    case DialogControl::Kind::List:
        return v >= 0 && static_cast<size_t>(v) < c.items.size();
    case DialogControl::Kind::Colour:
        return v >= 0 && v <= 0xFFFFFF;
    default:
        return false;
    }
}

// What the trace says of each picture control: its id, size and either the one colour
// it is filled with ("plain RRGGBB") or a hash of its pixels, so that a replay sees a
// picture change without the trace holding the pixels.
std::vector<std::string> PictureLines(const DialogModel& dialog) {
    std::vector<std::string> lines;
    for (const DialogControl& c : dialog.controls) {
        if (c.kind != DialogControl::Kind::Picture) {
            continue;
        }
        char text[96];
        const bool plain =
            !c.pixels.empty() && std::all_of(c.pixels.begin(), c.pixels.end(),
                                             [&](uint32_t p) { return p == c.pixels.front(); });
        if (plain) {
            std::snprintf(text, sizeof text, "picture %d %dx%d plain %06X", c.id, c.width, c.height,
                          c.pixels.front() & 0xFFFFFFu);
        } else {
            uint32_t hash = 2166136261u; // FNV-1a over the colours
            for (uint32_t p : c.pixels) {
                for (int i = 0; i < 4; ++i) {
                    hash = (hash ^ ((p >> (8 * i)) & 0xFF)) * 16777619u;
                }
            }
            std::snprintf(text, sizeof text, "picture %d %dx%d hash %08X", c.id, c.width, c.height,
                          hash);
        }
        lines.emplace_back(text);
    }
    return lines;
}

// Writes an 800 × 600 picture of B, G, R, T bytes as RGB rows through `row` (room for
// one row); false when libpng reports an error. libpng leaves through a longjmp back to
// the setjmp here, so this frame holds nothing that needs destroying.
bool WritePng(png_structp png, png_infop info, std::FILE* f, const uint8_t* pixels, uint8_t* row) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kHeight; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(y) * kWidth * 4;
        for (int x = 0; x < kWidth; ++x) {
            row[x * 3 + 0] = src[x * 4 + 2];
            row[x * 3 + 1] = src[x * 4 + 1];
            row[x * 3 + 2] = src[x * 4 + 0];
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

int AnswerId(const std::string& name) {
    for (int id = IDOK; id <= IDNO; ++id) {
        if (name == AnswerName(id)) {
            return id;
        }
    }
    return 0;
}
} // namespace

HeadlessPlatform::HeadlessPlatform(HeadlessOptions options, ReplayScript replay)
    : m_options(std::move(options)), m_replay(std::move(replay)),
      m_framePixels(static_cast<size_t>(kWidth) * kHeight * 4, 0) {
    AddTraceSink(m_until);
}

void HeadlessPlatform::PollEvents() {
    ++m_frame;
    m_clock += m_options.frameMs;
    m_clockTotal += m_options.frameMs;
    RunAudio();
    if (m_forcedExit >= 0) {
        m_input.down[key::kF12] = true;
        return;
    }
    if (m_options.maxFrames >= 0 && static_cast<int64_t>(m_frame) > m_options.maxFrames) {
        EndRun(kExitMaxFrames, "max-frames " + std::to_string(m_options.maxFrames));
        return;
    }
    RunSteps();
}

bool HeadlessPlatform::OpenAudio(uint32_t rate, AudioPull pull) {
    if (rate == 0 || !pull) {
        return false;
    }
    m_audioPull = std::move(pull);
    if (rate != m_audioRate) {
        m_audioRate = rate;
        m_audioCarry = 0;
        m_wav.SetRate(rate); // the engine opens its output before its first frame
    }
    return true;
}

void HeadlessPlatform::CloseAudio() {
    m_audioPull = nullptr;
}

bool HeadlessPlatform::WriteAudioTo(const std::string& path) {
    return m_wav.Open(path, m_audioRate);
}

// The frame's virtual milliseconds of audio, mixed in pieces of 10 ms: the device runs an
// update pass after each pull, as its streaming thread would every 10 ms.
void HeadlessPlatform::RunAudio() {
    if (!m_audioPull && !m_wav.IsOpen()) {
        return;
    }
    m_audioCarry += uint64_t(m_audioRate) * m_options.frameMs;
    uint64_t frames = m_audioCarry / 1000;
    m_audioCarry %= 1000;
    const size_t piece = AudioPieceFrames(m_audioRate);
    m_audioPiece.resize(2 * piece);
    while (frames > 0) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, piece));
        if (m_audioPull) {
            m_audioPull(m_audioPiece.data(), n);
        } else {
            std::fill_n(m_audioPiece.begin(), 2 * n, int16_t(0));
        }
        m_wav.Write(m_audioPiece.data(), n);
        frames -= n;
    }
}

// Runs replay steps until one of them has to wait for later frames.
void HeadlessPlatform::RunSteps() {
    if (m_waitFrames > 0 && --m_waitFrames > 0) {
        return;
    }
    if (m_until.Waiting()) {
        if (!m_until.Matched()) {
            if (--m_untilLeft <= 0) {
                EndRun(kExitUntilTimeout, "until \"" + m_until.Text() + "\" timed out");
            }
            return;
        }
        m_until.Stop();
    }
    while (m_nextStep < m_replay.steps.size()) {
        if (!RunStep(m_replay.steps[m_nextStep++])) {
            return;
        }
    }
    if (m_options.quitAtEnd && m_nextStep == m_replay.steps.size()) {
        // A replay that has run out ends the run as F12 does.
        m_input.down[key::kF12] = true;
    }
}

// Returns false when the step makes the replay wait.
bool HeadlessPlatform::RunStep(const ReplayStep& step) {
    switch (step.kind) {
    case ReplayStep::Kind::Frames:
        m_waitFrames = step.count;
        return step.count == 0;
    case ReplayStep::Kind::Move:
        m_input.mouseX = step.x;
        m_input.mouseY = step.y;
        return true;
    case ReplayStep::Kind::Down:
        PressKey(step.key);
        return true;
    case ReplayStep::Kind::Up:
        m_input.down[step.key] = false;
        return true;
    case ReplayStep::Kind::PadAxis: {
        m_padAxes[size_t(step.key)] = static_cast<int32_t>(step.count);
        std::array<bool, 4> stick;
        for (size_t i = 0; i < stick.size(); ++i) {
            stick[i] = m_input.down[size_t(key::kStickFirst) + i];
        }
        StickKeys(m_padAxes[pad::kLeftX], m_padAxes[pad::kLeftY], stick);
        for (size_t i = 0; i < stick.size(); ++i) {
            m_input.down[size_t(key::kStickFirst) + i] = stick[i];
        }
        return true;
    }
    case ReplayStep::Kind::Type:
        for (char16_t c : Utf8ToUtf16(step.text)) {
            PostMessage({WindowMessage::Kind::Character, c, 1});
        }
        return true;
    case ReplayStep::Kind::Wheel:
        m_input.wheel += static_cast<int32_t>(step.count * 120);
        return true;
    case ReplayStep::Kind::Answer:
        m_answers.push_back(step.text);
        return true;
    case ReplayStep::Kind::Shot:
        if (!WriteShot(step.text)) {
            EndRun(kExitShotFailed, "shot " + step.text + " could not be written");
            return false;
        }
        return true;
    case ReplayStep::Kind::Until:
        m_until.Start(step.text);
        m_untilLeft = step.count;
        return false;
    case ReplayStep::Kind::Menu:
        ChooseMenu(step.key);
        return true;
    case ReplayStep::Kind::DialogPress:
    case ReplayStep::Kind::DialogSet:
        m_dialogSteps.push_back(step);
        return true;
    }
    return true;
}

// A key going down sends its accelerator's command, as a key of the window does, with
// the modifiers held at that moment.
void HeadlessPlatform::PressKey(int deviceKey) {
    bool wasDown = m_input.down[deviceKey];
    m_input.down[deviceKey] = true;
    if (wasDown || !m_accelerators) {
        return;
    }
    if (int command =
            m_accelerators->CommandFor(AcceleratorKeyOf(deviceKey), HeldModifiers(m_input))) {
        PostMessage({WindowMessage::Kind::Command, command, 0});
    }
}

// A chosen menu item becomes a command message, as the real menu sends it; an item
// that is greyed or not in the menu cannot be chosen. An accelerator's command needs no
// item: its key sends it whatever the menu shows.
void HeadlessPlatform::ChooseMenu(int command) {
    std::string id = std::to_string(command);
    if (!m_accelerators || !m_accelerators->Sends(command)) {
        const MenuItem* item = m_menu ? m_menu->Find(command) : nullptr;
        if (!item || !item->enabled) {
            Trace("menu", id + (item ? " greyed" : " missing"));
            return;
        }
    }
    Trace("menu", id);
    PostMessage({WindowMessage::Kind::Command, command, 0});
}

void HeadlessPlatform::EndRun(int code, const std::string& why) {
    m_forcedExit = code;
    std::fprintf(stderr, "velmor: replay ended: %s\n", why.c_str());
    m_input.down[key::kF12] = true;
}

void HeadlessPlatform::ReadInput(RawInput& out) {
    out = m_input;
    m_input.wheel = 0;
}

void HeadlessPlatform::UploadFrame(const uint8_t* pixels, int pitch, const RECT& dirty) {
    RECT area{std::max(0, dirty.left), std::max(0, dirty.top), std::min(kWidth, dirty.right),
              std::min(kHeight, dirty.bottom)};
    // Cut to the picture, a rectangle wholly outside it is empty: nothing to copy.
    if (!pixels || area.right <= area.left || area.bottom <= area.top) {
        return;
    }
    if (pixels != m_uploadPixels || pitch != m_uploadPitch) {
        CopyPendingFrame();
        m_uploadPixels = pixels;
        m_uploadPitch = pitch;
    }
    RECT& pending = m_uploadPending;
    pending =
        pending.IsEmpty()
            ? area
            : RECT{std::min(pending.left, area.left), std::min(pending.top, area.top),
                   std::max(pending.right, area.right), std::max(pending.bottom, area.bottom)};
}

void HeadlessPlatform::ReleaseFramePixels() {
    CopyPendingFrame();
    m_uploadPixels = nullptr;
    m_uploadPitch = 0;
}

// The next frame's PollEvents runs steps when its frames' wait ends then, or when an
// "until" waits (its text may come before that frame). It runs them up to the first that
// waits: a shot among those reads this frame's picture.
bool HeadlessPlatform::FrameSeen() {
    if (!m_options.drawForShotsOnly) {
        return true;
    }
    if (m_forcedExit >= 0 || m_waitFrames > 1) {
        return false;
    }
    for (size_t i = m_nextStep; i < m_replay.steps.size(); ++i) {
        const ReplayStep& step = m_replay.steps[i];
        if (step.kind == ReplayStep::Kind::Shot) {
            return true;
        }
        if (step.kind == ReplayStep::Kind::Until ||
            (step.kind == ReplayStep::Kind::Frames && step.count != 0)) {
            return false;
        }
    }
    return false;
}

void HeadlessPlatform::CopyPendingFrame() {
    const RECT& r = m_uploadPending;
    if (!m_uploadPixels || r.IsEmpty()) {
        return;
    }
    for (int y = r.top; y < r.bottom; ++y) {
        std::memcpy(&m_framePixels[(static_cast<size_t>(y) * kWidth + r.left) * 4],
                    m_uploadPixels + static_cast<ptrdiff_t>(y) * m_uploadPitch + r.left * 4,
                    static_cast<size_t>(r.right - r.left) * 4);
    }
    m_uploadPending = RECT{};
}

// Boxes and dialogs can come before the first frame (a missing response file, the
// driver dialog): the answers and dialog steps that open the replay are theirs.
void HeadlessPlatform::TakeEarlyAnswers() {
    if (m_frame != 0) {
        return;
    }
    while (m_nextStep < m_replay.steps.size()) {
        ReplayStep::Kind kind = m_replay.steps[m_nextStep].kind;
        if (kind != ReplayStep::Kind::Answer && kind != ReplayStep::Kind::DialogPress &&
            kind != ReplayStep::Kind::DialogSet) {
            break;
        }
        RunStep(m_replay.steps[m_nextStep++]);
    }
}

int HeadlessPlatform::MessageBox(std::u16string_view text, std::u16string_view, unsigned flags) {
    TakeEarlyAnswers();
    int answer = DefaultButton(flags);
    if (!m_answers.empty()) {
        int wanted = AnswerId(m_answers.front());
        m_answers.pop_front();
        if (HasButton(flags, wanted)) {
            answer = wanted;
        }
    }
    Trace("msgbox", "\"" + Utf16ToUtf8(text) + "\" -> " + AnswerName(answer));
    return answer;
}

bool HeadlessPlatform::CreateMainWindow(std::u16string_view, int, int, const MenuModel* menu,
                                        const AcceleratorTable* accelerators) {
    m_menu = menu;
    m_accelerators = accelerators;
    return true;
}

int HeadlessPlatform::InitDisplay(bool fullScreen, const DriverChooser& chooseDriver) {
    if (chooseDriver) {
        int chosen = chooseDriver({u"headless"});
        Trace("driver", std::to_string(chosen));
    }
    m_fullScreen = fullScreen;
    m_display = true;
    return 0;
}

// The dialog plays the queued "dialog" steps until one of them ends it; the steps after
// that wait for the next dialog. A dialog the replay leaves open is cancelled.
int HeadlessPlatform::RunDialog(DialogModel& dialog) {
    TakeEarlyAnswers();
    dialog.OnOpen();
    for (const std::string& line : PictureLines(dialog)) {
        Trace("dialog", line);
    }
    PlayDialog(dialog);
    if (!dialog.Ended()) {
        dialog.OnCommand(kDialogCancel);
    }
    if (!dialog.Ended()) {
        dialog.End(kDialogCancel); // a model that ignores cancel must not hang the run
    }
    Trace("dialog",
          "\"" + Utf16ToUtf8(dialog.caption) + "\" -> " + std::to_string(dialog.Result()));
    return dialog.Result();
}

void HeadlessPlatform::PlayDialog(DialogModel& dialog) {
    while (!dialog.Ended() && !m_dialogSteps.empty()) {
        ReplayStep step = m_dialogSteps.front();
        m_dialogSteps.pop_front();
        std::string id = std::to_string(step.key);
        const DialogControl* c = dialog.Control(step.key);
        const std::vector<std::string> before = PictureLines(dialog);
        if (step.kind == ReplayStep::Kind::DialogSet) {
            if (!SetDialogValue(dialog, step.key, step.text)) {
                Trace("dialog", "set " + id + " " + step.text + " refused");
            }
        } else if (step.key == kDialogCancel ||
                   (c && c->kind == DialogControl::Kind::Button && c->enabled)) {
            // Cancel is always there: the close button and Escape.
            dialog.OnCommand(step.key);
        } else {
            Trace("dialog", "press " + id + " refused");
        }
        // The pictures the step changed, as the player sees them change.
        const std::vector<std::string> after = PictureLines(dialog);
        for (size_t i = 0; i < after.size(); ++i) {
            if (i >= before.size() || before[i] != after[i]) {
                Trace("dialog", after[i]);
            }
        }
    }
}

// Gives a control a value as the player would; false when the player could not.
bool HeadlessPlatform::SetDialogValue(DialogModel& dialog, int id, const std::string& value) {
    DialogControl* c = dialog.Control(id);
    if (!c || !c->enabled) {
        return false;
    }
    if (c->kind == DialogControl::Kind::Edit) {
        std::u16string text = Utf8ToUtf16(value);
        if (c->limit > 0 && text.size() > static_cast<size_t>(c->limit)) {
            return false;
        }
        c->text = std::move(text);
    } else if (c->kind == DialogControl::Kind::Key) {
        // The key by its name in the settings file, as the player would press it.
        const int k = KeyOfName(Utf8ToUtf16(value));
        if (!IsBindableKey(k)) {
            return false;
        }
        c->value = k;
        c->text = KeyName(k);
    } else {
        int v = 0;
        if (!ParseValue(value, v) || !Accepts(*c, v)) {
            return false;
        }
        if (c->kind == DialogControl::Kind::Radio) {
            for (DialogControl& other : dialog.controls) {
                if (other.kind == DialogControl::Kind::Radio && other.group == c->group) {
                    other.value = 0;
                }
            }
        }
        c->value = v;
    }
    dialog.OnChange(id);
    return true;
}

void HeadlessPlatform::SetFullScreen(bool on) {
    if (on != m_fullScreen) {
        m_fullScreen = on;
        Trace("fullscreen", on ? "on" : "off");
    }
}

// Writes the last presented frame as an opaque 800 × 600 RGB PNG.
bool HeadlessPlatform::WriteShot(const std::string& name) {
    if (m_options.shotsDir.empty()) {
        std::fprintf(stderr, "velmor: shot %s needs --shots=DIR\n", name.c_str());
        return false;
    }
    std::string path = m_options.shotsDir + "/" + name + ".png";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    std::vector<uint8_t> row(kWidth * 3);
    CopyPendingFrame();
    bool ok = png && info && WritePng(png, info, f, m_framePixels.data(), row.data());
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    if (ok) {
        Trace("shot", name);
    }
    return ok;
}

bool HeadlessPlatform::OpenSpeech(std::string& why) {
    return !m_options.speechService || m_speech.Open(why);
}

void HeadlessPlatform::Speak(std::u16string_view text) {
    const std::string utf8 = Utf16ToUtf8(text);
    Trace("speak", "\"" + utf8 + "\"");
    m_speech.Speak(utf8);
}

void HeadlessPlatform::SetClipboardText(std::u16string_view text) {
    Trace("clipboard", "\"" + Utf16ToUtf8(text) + "\"");
}

} // namespace velmor
