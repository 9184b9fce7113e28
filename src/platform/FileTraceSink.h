// The trace written to a file, one line each, flushed at once so that a run that
// crashes still leaves every line it traced.
#pragma once

#include "platform/TraceSink.h"

#include <cstdio>
#include <string>

namespace velmor {

class FileTraceSink final : public TraceSink {
public:
    FileTraceSink() = default;
    ~FileTraceSink() override;

    // Creates or empties the file at `path` (UTF-8); false when it cannot be written.
    bool Open(const std::string& path);
    // Writes the line and a "\n"; nothing while no file is open.
    void TraceLine(std::string_view line) override;

private:
    std::FILE* m_file = nullptr;
};

} // namespace velmor
