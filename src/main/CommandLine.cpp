#include "main/CommandLine.h"

#include "lib/Text.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor {

namespace {

// A response file holds a few switches. Only a regular file of at most this many bytes
// is read: a device such as /dev/zero never ends and a FIFO blocks the start, and the
// setting that names the file persists, so either would stop every later start too.
constexpr off_t kMaxResponseFile = 64 * 1024;

std::optional<std::string> ReadResponseFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxResponseFile) {
        return std::nullopt;
    }
    // Non-blocking, should a FIFO have taken the file's place since the check.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // The bound holds even for a file that grew since the check.
    char buffer[4096];
    while (ok) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
        ok = text.size() <= static_cast<size_t>(kMaxResponseFile);
    }
    ::close(fd);
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

} // namespace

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
        std::optional<std::string> text = ReadResponseFile(t.substr(1));
        if (!text) {
            missing = t.substr(1);
            return std::nullopt;
        }
        // Response files hold switches only; they are not expanded again, so a file
        // naming itself cannot loop.
        for (std::string& inner : SplitCommandLine(*text)) {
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
