// Where the trace of a run goes: Platform::Trace formats each event as one line and
// hands it to every sink that was added. A sink may write the lines to a file, keep
// them for a test, or watch them (the headless replay waits for a line with `until`).
#pragma once

#include <string_view>

namespace velmor {

class TraceSink {
public:
    TraceSink() = default;
    TraceSink(const TraceSink&) = delete;
    TraceSink& operator=(const TraceSink&) = delete;
    virtual ~TraceSink() = default;

    // Takes one finished line, "F<frame> <event> <details>", without its line break.
    // The line holds no line break of its own. Main thread only.
    virtual void TraceLine(std::string_view line) = 0;
};

} // namespace velmor
