#include "main/CommandLine.h"

#include "lib/Text.h"

#include <fstream>
#include <sstream>

namespace velmor {

std::vector<std::string> SplitCommandLine(const std::string& line) {
    std::vector<std::string> tokens;
    std::string current;
    bool inToken = false, quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\\' && i + 1 < line.size() && line[i + 1] == '"') {
            current += '"';
            inToken = true;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
            inToken = true;
        } else if ((c == ' ' || c == '\t' || c == '\n' || c == '\r') && !quoted) {
            if (inToken) {
                tokens.push_back(current);
                current.clear();
                inToken = false;
            }
        } else {
            current += c;
            inToken = true;
        }
    }
    if (inToken) {
        tokens.push_back(current);
    }
    return tokens;
}

std::optional<std::vector<std::string>> ExpandResponseFiles(const std::vector<std::string>& tokens,
                                                            std::string& missing) {
    std::vector<std::string> out;
    for (const std::string& t : tokens) {
        if (t.empty() || t[0] != '@') {
            out.push_back(t);
            continue;
        }
        std::ifstream file(t.substr(1), std::ios::binary);
        if (!file) {
            missing = t.substr(1);
            return std::nullopt;
        }
        std::stringstream text;
        text << file.rdbuf();
        // Response files hold switches only; they are not expanded again, so a file
        // naming itself cannot loop.
        for (std::string& inner : SplitCommandLine(text.str())) {
            out.push_back(std::move(inner));
        }
    }
    return out;
}

Switches ParseSwitches(const std::vector<std::string>& tokens) {
    Switches s;
    for (const std::string& t : tokens) {
        if (t.size() < 2 || t[0] != '-') {
            continue;
        }
        switch (AsciiUpper(t[1])) {
        case 'A':
            s.alwaysArchives = true;
            break;
        case 'D':
            s.debugLevel = (t.size() > 2 && t[2] == '2') ? 2 : 1;
            break;
        case 'M':
            s.noMmx = true;
            break;
        case 'S':
            s.noSound = true;
            break;
        case 'W':
            s.windowed = true;
            break;
        case '-':
            if (EqualsIgnoreAsciiCase(std::string_view(t).substr(2), "SELDRIVER")) {
                s.selectDriver = true;
            }
            break;
        default:
            break;
        }
    }
    return s;
}

} // namespace velmor
