/*
 * Owns one stdio file and writes each traced line to it, flushing after every line.
 */
#include "platform/FileTraceSink.h"

namespace velmor {

FileTraceSink::~FileTraceSink() {
    if (m_file) {
        std::fclose(m_file);
    }
}

bool FileTraceSink::Open(const std::string& path) {
    if (m_file) {
        std::fclose(m_file);
    }
    // If this fails, the sink stays closed and later lines are dropped.
    m_file = std::fopen(path.c_str(), "w");
    return m_file != nullptr;
}

void FileTraceSink::TraceLine(std::string_view line) {
    if (!m_file) {
        return;
    }
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

} // namespace velmor
