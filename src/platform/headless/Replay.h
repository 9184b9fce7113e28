// The replay file of a headless run: one command a line, "#" starts a comment.
// Commands that take time (press, click, hold ...) are expanded into steps here, so
// the player only ever sees a flat list of instant steps and frame waits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmor {

struct ReplayStep {
    enum class Kind {
        Frames,      // wait `count` frames
        Move,        // cursor to (x, y)
        Down,        // key `key` goes down
        Up,          // key `key` goes up
        Type,        // characters of `text` (UTF-8) arrive as typed characters
        Wheel,       // wheel movement `count` notches
        Answer,      // the next message box gets the answer `text`
        Shot,        // the current frame is written as `text`.png
        Until,       // wait until a trace line contains `text`, at most `count` frames
        Menu,        // the menu item or accelerator `key` is chosen
        DialogPress, // the next dialog: press button `key`
        DialogSet,   // the next dialog: control `key` takes the value `text`
        PadAxis,     // the controller's axis `key` (PadNames.h) stands at `count`
    } kind = Kind::Frames;
    int64_t count = 0;
    int key = 0;
    int32_t x = 0;
    int32_t y = 0;
    std::string text;
    int line = 0; // line of the replay file, for messages
};

struct ReplayScript {
    std::vector<ReplayStep> steps;
};

// Parses replay text; on a bad line returns nothing and sets `error` to
// "LINE: reason".
std::optional<ReplayScript> ParseReplay(const std::string& text, std::string& error);

// The device key number of a replay key name ("ENTER", "F12", "A", "LBUTTON" ...),
// or -1 for an unknown name.
int ReplayKeyCode(const std::string& name);

} // namespace velmor
