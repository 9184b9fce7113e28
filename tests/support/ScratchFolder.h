#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace velmor::test {

// An empty folder of one test's own, removed with the object. ctest runs the tests of
// one fixture side by side, each in a process of its own, so the name carries the
// process and a serial: no two tests ever share a folder or remove each other's.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& stem = "velmor") {
        static int serial = 0;
        m_path = std::filesystem::path(::testing::TempDir()) /
                 (stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return m_path / name;
    }

private:
    std::filesystem::path m_path;
};

} // namespace velmor::test
