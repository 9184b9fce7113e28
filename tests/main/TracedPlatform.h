// The headless backend with its trace lines kept in memory, for tests that check what a
// run showed the player.
#pragma once

#include "platform/headless/HeadlessPlatform.h"

#include <string>
#include <vector>

namespace velmor {

class TracedPlatform : public HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    std::vector<std::string> lines;

    // Whether some line contains `text`.
    bool Traced(const std::string& text) const {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

protected:
    void OnTrace(std::string_view line) override {
        HeadlessPlatform::OnTrace(line);
        lines.emplace_back(line);
    }
};

} // namespace velmor
