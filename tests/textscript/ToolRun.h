// Runs the built velmor-script for the tool's tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace velmor::TextScript::test {

struct ToolResult {
    int code = -1;
    std::vector<std::string> lines; // standard output
};

// Runs velmor-script with standard error folded into the output after "ERR ".
inline ToolResult RunTool(const std::string& args) {
    // Tests run in parallel processes: each keeps its standard error apart.
    std::string errPath =
        ::testing::TempDir() + "velmor-script-test." + std::to_string(getpid()) + ".err";
    std::string command = std::string(VELMOR_BIN_DIR) + "/velmor-script " + args + " 2> " + errPath;
    ToolResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return result;
    }
    std::string line;
    for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
        if (c == '\n') {
            result.lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    int status = pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* err = std::fopen(errPath.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, err)) {
            std::string e(buffer);
            result.lines.push_back("ERR " + e.substr(0, e.find('\n')));
        }
        std::fclose(err);
    }
    std::remove(errPath.c_str());
    return result;
}

} // namespace velmor::TextScript::test
