#include "misc/ProfileFile.h"

#include "lib/Text.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmor {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// The name of a "[section]" line, or none for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    line.remove_prefix(1);
    size_t close = line.find(']');
    return Trim(line.substr(0, close));
}

// Splits a "Key=Value" line; false for lines without "=".
bool SplitKey(std::string_view line, std::string_view& key, std::string_view& value) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return false;
    }
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return true;
}

std::u16string CutValue(std::u16string value) {
    if (value.size() > ProfileFile::kValueChars) {
        value.resize(ProfileFile::kValueChars);
        // Half of a surrogate pair is no character.
        if (value.back() >= 0xD800 && value.back() <= 0xDBFF) {
            value.pop_back();
        }
    }
    return value;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool ProfileFile::Load(const std::string& path) {
    m_lines.clear();
    m_bCrLf = false;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISREG(st.st_mode)) {
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        text.append(buffer, n);
    }
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok) {
        Parse(text);
    }
    return ok;
}

void ProfileFile::Parse(std::string_view text) {
    m_lines.clear();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3); // a byte order mark some editors write
    }
    // The file is UTF-8. A file that is not (one written in the Windows encoding of
    // Japanese, Shift-JIS) is read in that encoding instead, so that a face name in it
    // keeps its characters and is written back in UTF-8 rather than as replacement marks.
    std::string converted;
    if (!IsValidUtf8(text)) {
        converted = Utf16ToUtf8(Cp932ToUtf16Lenient(text));
        text = converted;
    }
    size_t firstEnd = text.find('\n');
    m_bCrLf = firstEnd != std::string_view::npos && firstEnd > 0 && text[firstEnd - 1] == '\r';
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        m_lines.emplace_back(line);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

long ProfileFile::Locate(std::string_view section, std::string_view key, bool& found) const {
    found = false;
    long insertAfter = -1;
    bool inSection = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        std::string_view k, v;
        if (auto name = SectionName(m_lines[i])) {
            if (inSection) {
                return insertAfter; // the first section of that name gets new keys
            }
            inSection = EqualsIgnoreAsciiCase(*name, section);
            if (inSection) {
                insertAfter = static_cast<long>(i);
            }
        } else if (inSection && !Trim(m_lines[i]).empty()) {
            insertAfter = static_cast<long>(i);
            if (SplitKey(m_lines[i], k, v) && EqualsIgnoreAsciiCase(k, key)) {
                found = true;
                return static_cast<long>(i);
            }
        }
    }
    return insertAfter;
}

std::optional<std::u16string> ProfileFile::Find(std::u16string_view section,
                                                std::u16string_view key) const {
    std::string sectionName = Utf16ToUtf8(section);
    std::string keyName = Utf16ToUtf8(key);
    bool inSection = false;
    for (const std::string& line : m_lines) {
        std::string_view k, v;
        if (auto name = SectionName(line)) {
            inSection = EqualsIgnoreAsciiCase(*name, sectionName);
        } else if (inSection && SplitKey(line, k, v) && EqualsIgnoreAsciiCase(k, keyName)) {
            return CutValue(Utf8ToUtf16(v));
        }
    }
    return std::nullopt;
}

std::u16string ProfileFile::Get(std::u16string_view section, std::u16string_view key,
                                std::u16string_view fallback) const {
    std::optional<std::u16string> value = Find(section, key);
    return value ? std::move(*value) : CutValue(std::u16string(fallback));
}

void ProfileFile::Set(std::u16string_view section, std::u16string_view key,
                      std::u16string_view value) {
    std::string keyName = Utf16ToUtf8(key);
    std::string text = Utf16ToUtf8(value);
    // Reading trims blanks and takes off one pair of enclosing quotes; a value that
    // would lose something that way is written inside quotes, so it reads back whole.
    bool blankEnds = !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
    bool quotedEnds = text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
                      text.back() == text.front();
    if (blankEnds || quotedEnds) {
        text = "\"" + text + "\"";
    }
    std::string line = keyName + "=" + text;
    for (size_t i = keyName.size() + 1; i < line.size(); ++i) {
        if (line[i] == '\r' || line[i] == '\n') {
            line[i] = ' ';
        }
    }
    std::string sectionName = Utf16ToUtf8(section);
    bool found = false;
    long at = Locate(sectionName, keyName, found);
    if (found) {
        m_lines[static_cast<size_t>(at)] = std::move(line);
    } else if (at >= 0) {
        m_lines.insert(m_lines.begin() + at + 1, std::move(line));
    } else {
        if (!m_lines.empty() && !Trim(m_lines.back()).empty()) {
            m_lines.emplace_back();
        }
        m_lines.push_back("[" + sectionName + "]");
        m_lines.push_back(std::move(line));
    }
}

std::string ProfileFile::Text() const {
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += m_bCrLf ? "\r\n" : "\n";
    }
    return text;
}

bool ProfileFile::IsReadOnly(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return false; // a file that is not there yet may be made
    }
    // The permission bits decide, not access(): the superuser may write anything, but a
    // file its owner made read-only is meant to stay as it is.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(path.c_str(), W_OK) != 0;
}

std::string ProfileFile::WritePath(const std::string& path) {
    std::string target = path;
    // Follow a chain of links (a bounded one: a loop of links is written as it stands).
    for (int hops = 0; hops < 32; ++hops) {
        char buffer[4096];
        ssize_t n = readlink(target.c_str(), buffer, sizeof buffer - 1);
        if (n <= 0) {
            break;
        }
        std::string link(buffer, static_cast<size_t>(n));
        target = link.front() == '/' ? link : FolderOf(target) + "/" + link;
    }
    return target;
}

bool ProfileFile::Save(const std::string& path) const {
    // A linked file is written where the link points, so the link stays a link.
    std::string target = WritePath(path);
    // One temporary name per file: a write cut short by a kill leaves at most this one
    // file behind, and the next write replaces it. Whatever lies there (a left-over file
    // or a planted link) is removed first and the new file made afresh, never followed.
    std::string temp = target + ".tmp";
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    // Keep the permissions of the file being replaced; a new file is the user's own.
    struct stat st {};
    mode_t mode = stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, Text()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temp.c_str(), target.c_str()) == 0) {
        return true;
    }
    unlink(temp.c_str());
    return false;
}

} // namespace velmor
