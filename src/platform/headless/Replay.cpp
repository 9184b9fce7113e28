/*
 * Turns replay script text into a flat list of ReplayStep records. ParseReplay trims each line,
 * skips blank lines and '#' comments, and splits the line into a command word, the trimmed rest
 * and the rest's blank-separated words. A fresh LineParser then checks the line and appends one or
 * more steps, each stamped with its line number. Press-like commands (press, hold, click, pad,
 * padhold, quit) expand into Down, Frames, Up, Frames. The first bad line ends parsing.
 */
#include "platform/headless/Replay.h"

#include "platform/PadNames.h"
#include "platform/Platform.h"

#include <charconv>
#include <map>
#include <sstream>

namespace velmor {

// Names are matched case-sensitively ("enter" gives -1, as does any unknown name); the table is
// built once, on the first call.
int ReplayKeyCode(const std::string& name) {
    static const std::map<std::string, int> kNames = [] {
        std::map<std::string, int> m = {
            {"ENTER", key::kEnter},
            {"ESCAPE", key::kEscape},
            {"INSERT", key::kInsert},
            {"UP", key::kUp},
            {"DOWN", key::kDown},
            {"LEFT", key::kLeft},
            {"RIGHT", key::kRight},
            {"LCTRL", key::kLeftCtrl},
            {"RCTRL", key::kRightCtrl},
            {"SPACE", key::kSpace},
            {"TAB", key::kTab},
            {"KPENTER", key::kKeypadEnter},
            {"LBUTTON", key::kMouseLeft},
            {"RBUTTON", key::kMouseRight},
            {"MBUTTON", key::kMouseMiddle},
            {"F11", key::kF11},
            {"F12", key::kF12},
            {"KP0", key::kKeypad0},
            {"KP1", key::kKeypad1},
            {"KP2", key::kKeypad2},
            {"KP3", key::kKeypad3},
            {"KP4", key::kKeypad4},
            {"KP5", key::kKeypad5},
            {"KP6", key::kKeypad6},
            {"KP7", key::kKeypad7},
            {"KP8", key::kKeypad8},
            {"KP9", key::kKeypad9},
        };
        // F1 to F10 are consecutive from kF1: i = 9 gives "F10" → kF1 + 9. F11 and F12 come from
        // the list above, which this loop never reaches.
        for (int i = 0; i < 10; ++i) {
            m["F" + std::to_string(i + 1)] = key::kF1 + i;
        }
        // Letters in the keyboard's scan-code rows.
        const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
        const int starts[] = {0x10, 0x1E, 0x2C};
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; rows[r][i]; ++i) {
                // A letter's code is its row's start plus its place in the row: "E" is third in
                // the first row, so 0x10 + 2 = 0x12, and "A" is 0x1E.
                m[std::string(1, rows[r][i])] = starts[r] + i;
            }
        }
        return m;
    }();
    auto it = kNames.find(name);
    return it == kNames.end() ? -1 : it->second;
}

namespace {

// The whole string must be one integer in int64 range: "12x", "" and "+5" are refused, "-3" is
// accepted, and an out-of-range value sets ec, so it fails.
bool ParseInt(const std::string& s, int64_t& out) {
    if (s.empty()) {
        return false;
    }
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Command and control ids are 16-bit numbers, as the menus and dialogs number them.
constexpr int64_t kMaxId = 0xFFFF;

// One parser per script line; it appends to the shared script and stamps every step with its line.
class LineParser {
public:
    LineParser(ReplayScript& script, int line) : m_script(script), m_line(line) {}

    // Returns an empty string on success, else the reason.
    std::string Parse(const std::string& command, std::vector<std::string>& words,
                      const std::string& rest) {
        // `words` is `rest` split at blanks; `rest` keeps its inner spacing for the commands that
        // take free text (type, until, dialog set).
        if (command == "frames") {
            return Frames(words);
        }
        if (command == "move") {
            return Move(words);
        }
        if (command == "click" || command == "rclick") {
            return Click(words, command == "click" ? key::kMouseLeft : key::kMouseRight);
        }
        if (command == "press" || command == "hold" || command == "down" || command == "up") {
            return Key(command, words);
        }
        if (command == "pad" || command == "padhold") {
            return PadButton(command, words);
        }
        if (command == "padaxis") {
            return PadAxis(words);
        }
        if (command == "type") {
            // The text is the rest of the line as written, so "type a  b" keeps both blanks.
            return rest.empty() ? "type needs a text" : Add(ReplayStep::Kind::Type, 0, rest);
        }
        if (command == "wheel") {
            int64_t n = 0;
            // Any integer is taken here, zero and negative counts included.
            return words.size() == 1 && ParseInt(words[0], n) ? Add(ReplayStep::Kind::Wheel, n, {})
                                                              : "wheel needs a number";
        }
        if (command == "answer") {
            static const char* kAnswers[] = {"yes",   "no",    "ok",    "cancel",
                                             "abort", "retry", "ignore"};
            for (const char* a : kAnswers) {
                // Exactly one word, matched case-sensitively, from the seven answers; "answer Yes"
                // or "answer yes no" fails.
                if (words.size() == 1 && words[0] == a) {
                    return Add(ReplayStep::Kind::Answer, 0, a);
                }
            }
            return "answer needs one of yes, no, ok, cancel, abort, retry, ignore";
        }
        if (command == "shot") {
            // The name must be one word, hold no '/', and not be "." or "..".
            return words.size() == 1 && words[0].find('/') == std::string::npos &&
                           words[0] != ".." && words[0] != "."
                       ? Add(ReplayStep::Kind::Shot, 0, words[0])
                       : "shot needs a plain file name";
        }
        if (command == "until") {
            return Until(rest);
        }
        if (command == "menu") {
            int64_t id = 0;
            // Command ids run from 1 to kMaxId; 0 and 65536 are refused.
            return words.size() == 1 && ParseInt(words[0], id) && id > 0 && id <= kMaxId
                       ? Add(ReplayStep::Kind::Menu, 0, {}, static_cast<int>(id))
                       : "menu needs a command id";
        }
        if (command == "dialog") {
            return Dialog(words, rest);
        }
        if (command == "quit") {
            // Same steps as "press F12": down for one frame, up, then one more frame.
            std::vector<std::string> f12 = {"F12"};
            return Key("press", f12);
        }
        return "unknown command '" + command + "'";
    }

private:
    // Always returns the empty string, so a caller can return its result as success.
    std::string Add(ReplayStep::Kind kind, int64_t count, const std::string& text, int key = 0,
                    int32_t x = 0, int32_t y = 0) {
        ReplayStep s;
        s.kind = kind;
        s.count = count;
        s.text = text;
        s.key = key;
        s.x = x;
        s.y = y;
        s.line = m_line;
        m_script.steps.push_back(s);
        return {};
    }

    std::string Frames(const std::vector<std::string>& w) {
        int64_t n = 0;
        if (w.size() != 1 || !ParseInt(w[0], n) || n < 0) {
            return "frames needs a count of 0 or more";
        }
        return Add(ReplayStep::Kind::Frames, n, {});
    }

    std::string Move(const std::vector<std::string>& w) {
        int64_t x = 0, y = 0;
        if (w.size() != 2 || !ParseInt(w[0], x) || !ParseInt(w[1], y)) {
            return "move needs X and Y";
        }
        return Add(ReplayStep::Kind::Move, 0, {}, 0, static_cast<int32_t>(x),
                   static_cast<int32_t>(y));
    }

    // The button goes down for one frame and up the next.
    std::string Click(const std::vector<std::string>& w, int button) {
        // With two words the position is parsed as a move, so "click 10 20" gives Move(10, 20),
        // Down, Frames 1, Up, Frames 1; one word or three fails, and a bad position adds no step.
        if (w.size() == 2) {
            if (std::string e = Move(w); !e.empty()) {
                return "click takes no position or X and Y";
            }
        } else if (!w.empty()) {
            return "click takes no position or X and Y";
        }
        Press(button, 1);
        return {};
    }

    // The code stays down for `frames` frames and one more frame passes after it goes up: "hold X
    // 3" takes four frames in all.
    void Press(int code, int64_t frames) {
        Add(ReplayStep::Kind::Down, 0, {}, code);
        Add(ReplayStep::Kind::Frames, frames, {});
        Add(ReplayStep::Kind::Up, 0, {}, code);
        Add(ReplayStep::Kind::Frames, 1, {});
    }

    // A controller's button, pressed for one frame or held for N, as a key is.
    std::string PadButton(const std::string& command, const std::vector<std::string>& w) {
        // "pad NAME" takes one word and "padhold NAME N" two; a negative index from
        // PadButtonOfName means an unknown name. The key code is kPadFirst plus the button index.
        const size_t want = command == "padhold" ? 2 : 1;
        const int button = w.size() == want ? PadButtonOfName(w[0]) : -1;
        int64_t frames = 1;
        if (button < 0 || (want == 2 && (!ParseInt(w[1], frames) || frames < 1))) {
            return command + (want == 2 ? " needs a button and a frame count" : " needs a button");
        }
        Press(key::kPadFirst + button, frames);
        return {};
    }

    std::string PadAxis(const std::vector<std::string>& w) {
        const int axis = w.size() == 2 ? PadAxisOfName(w[0]) : -1;
        int64_t value = 0;
        // w[1] is read only when axis ≥ 0, which needs exactly two words, so the index stays in
        // range.
        if (axis < 0 || !ParseInt(w[1], value) || value < -32768 || value > 32767) {
            return "padaxis needs leftx or lefty and a value from -32768 to 32767";
        }
        return Add(ReplayStep::Kind::PadAxis, value, {}, axis);
    }

    std::string Key(const std::string& command, const std::vector<std::string>& w) {
        size_t want = command == "hold" ? 2 : 1;
        if (w.size() != want) {
            return command + (want == 2 ? " needs a key and a frame count" : " needs a key");
        }
        int code = ReplayKeyCode(w[0]);
        if (code < 0) {
            return "unknown key '" + w[0] + "'";
        }
        // down and up each add a single step and advance no frames; the key keeps its state until
        // a later line changes it.
        if (command == "down" || command == "up") {
            return Add(command == "down" ? ReplayStep::Kind::Down : ReplayStep::Kind::Up, 0, {},
                       code);
        }
        int64_t frames = 1;
        if (want == 2 && (!ParseInt(w[1], frames) || frames < 1)) {
            return "hold needs a frame count of 1 or more";
        }
        Press(code, frames);
        return {};
    }

    // "dialog press ID" or "dialog set ID VALUE": VALUE is the rest of the line, so an
    // edit control can take a text with blanks.
    std::string Dialog(const std::vector<std::string>& w, const std::string& rest) {
        int64_t id = 0;
        // w[0] is the subcommand and w[1] the id, which must lie in 1..kMaxId for both forms.
        bool idOk = w.size() >= 2 && ParseInt(w[1], id) && id > 0 && id <= kMaxId;
        if (idOk && w[0] == "press" && w.size() == 2) {
            return Add(ReplayStep::Kind::DialogPress, 0, {}, static_cast<int>(id));
        }
        if (idOk && w[0] == "set" && w.size() >= 3) {
            // Finds the id after "set" and skips the blanks that follow it. For "set 1001  my
            // name": "set" is at 0, the id is found from 3 at 4, at = 8, and the value is "my
            // name". Three words ensure a non-blank follows.
            size_t at = rest.find(w[1], rest.find("set") + 3) + w[1].size();
            std::string value = rest.substr(rest.find_first_not_of(" \t", at));
            return Add(ReplayStep::Kind::DialogSet, 0, value, static_cast<int>(id));
        }
        return "dialog needs 'press ID' or 'set ID VALUE'";
    }

    // "until TEXT [FRAMES]": a last word that is a number is the limit.
    std::string Until(const std::string& rest) {
        // The default limit is 10000 frames. "until Level 2 500" waits for "Level 2" up to 500
        // frames, but "until Level 2" takes 2 as the limit and waits for "Level".
        std::string text = rest;
        int64_t limit = 10000;
        size_t space = text.find_last_of(' ');
        if (space != std::string::npos) {
            int64_t n = 0;
            // A last word that is 0, negative or not a number stays part of the text.
            if (ParseInt(text.substr(space + 1), n) && n > 0) {
                limit = n;
                text = text.substr(0, space);
                while (!text.empty() && text.back() == ' ') {
                    text.pop_back();
                }
            }
        }
        if (text.empty()) {
            return "until needs a text";
        }
        return Add(ReplayStep::Kind::Until, limit, text);
    }

    ReplayScript& m_script;
    int m_line;
};

// Strips blanks, tabs and carriage returns at both ends; a line of only these gives "".
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) {
        return {};
    }
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

} // namespace

// On failure returns nullopt and sets `error` to "LINE: reason", e.g. "7: unknown key 'FOO'". The
// steps of earlier lines are dropped with the local script, and `error` is left alone on success.
std::optional<ReplayScript> ParseReplay(const std::string& text, std::string& error) {
    ReplayScript script;
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        // Blank and comment lines are counted too, so the numbers in errors and steps match the
        // file's lines.
        ++line;
        std::string s = Trim(raw);
        // Only a '#' that starts the trimmed line marks a comment; one later in the line belongs
        // to the command.
        if (s.empty() || s[0] == '#') {
            continue;
        }
        // The command ends at the first blank or tab; a line of one word has an empty rest and no
        // words.
        size_t space = s.find_first_of(" \t");
        std::string command = s.substr(0, space);
        std::string rest = space == std::string::npos ? std::string() : Trim(s.substr(space));
        std::vector<std::string> words;
        std::istringstream ws(rest);
        for (std::string w; ws >> w;) {
            words.push_back(w);
        }
        std::string reason = LineParser(script, line).Parse(command, words, rest);
        if (!reason.empty()) {
            error = std::to_string(line) + ": " + reason;
            return std::nullopt;
        }
    }
    return script;
}

} // namespace velmor
