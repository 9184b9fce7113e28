// The headless backend with its trace lines kept in memory, for tests that check what a
// run showed the player.
#pragma once

#include "platform/TraceSink.h"
#include "platform/headless/HeadlessPlatform.h"

#include <string>
#include <vector>

namespace velmor {

// Keeps every trace line it is handed.
class TraceLines final : public TraceSink {
public:
    std::vector<std::string> lines;
    void TraceLine(std::string_view line) override { lines.emplace_back(line); }
};

class TracedPlatform : public HeadlessPlatform {
    TraceLines m_trace; // first: `lines` refers into it

public:
    TracedPlatform(HeadlessOptions options, ReplayScript replay)
        : HeadlessPlatform(std::move(options), std::move(replay)) {
        AddTraceSink(m_trace);
    }

    std::vector<std::string>& lines = m_trace.lines;

    // Whether some line contains `text`.
    bool Traced(const std::string& text) const {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

} // namespace velmor
