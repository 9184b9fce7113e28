/*
 * Reads the tab-separated asset list into Asset records and stops at the first bad line with an
 * error naming the file and line. Each line is split into up to six fields, the sizes must be
 * whole numbers in 0..4096, and the name must be a relative path of non-empty parts that are
 * neither "." nor "..". A name must also differ, ignoring ASCII case, from every record of the
 * same archive already in `assets`, including records the caller put there. On failure the records
 * appended before the bad line stay in `assets`.
 */
#include "AssetList.h"

#include "lib/Text.h"

#include <charconv>
#include <fstream>

namespace velmor::mksample {

namespace {

// Splits at the first five tabs only, so the sixth field, the description, keeps any further tabs;
// a line with no tab gives one field.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (fields.size() < 5) {
        size_t tab = line.find('\t', start);
        if (tab == std::string::npos) {
            break;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

bool ParseSize(const std::string& text, int& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole field must be digits: "12px" fails the end check, "-1" fails the range check and
    // an empty field fails in from_chars.
    return ec == std::errc() && end == text.data() + text.size() && value >= 0 && value <= 4096;
}

// A name becomes a member path and, unpacked, a file path: it must stay inside its folder.
bool IsSafeName(const std::string& name) {
    // Backslashes and colons are refused outright, so Windows separators and drive letters cannot
    // slip past the part check.
    if (name.empty() || name.find('\\') != std::string::npos ||
        name.find(':') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (true) {
        size_t slash = name.find('/', start);
        // With no further slash the part runs to the end of the name.
        std::string part = name.substr(start, slash == std::string::npos ? slash : slash - start);
        // A leading or trailing slash or "a//b" gives an empty part, and "." and ".." parts are
        // refused too.
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
        start = slash + 1;
    }
}

// Duplicates are only looked for within one archive; the same name may appear in two archives.
bool SameName(const Asset& a, const Asset& b) {
    return a.archive == b.archive && EqualsIgnoreAsciiCase(a.name, b.name);
}

} // namespace

bool ReadAssetList(const std::string& path, std::vector<Asset>& assets, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string line;
    // `number` counts every physical line, skipped ones included, so error messages point at the
    // real line in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // A CR left by CR LF line ends is removed before the blank and comment tests.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> f = SplitTabs(line);
        // A heading line is skipped wherever it appears, not only on the first line.
        if (f[0] == "ARCHIVE") {
            continue;
        }
        Asset a;
        a.line = number;
        // SplitTabs always returns at least one field, so f[0] above is valid; fewer than six
        // fields means fewer than five tabs.
        if (f.size() < 6 || !ParseSize(f[3], a.width) || !ParseSize(f[4], a.height)) {
            error = path + "(" + std::to_string(number) +
                    "): expected ARCHIVE, NAME, KIND, W, H and DESCRIPTION separated by tabs";
            return false;
        }
        a.archive = f[0], a.name = f[1], a.kind = f[2], a.description = f[5];
        std::string where = path + "(" + std::to_string(number) + "): ";
        if (!IsSafeName(a.name)) {
            error = where + "the name '" + a.name +
                    "' must be a relative path without empty, '.' or '..' parts";
            return false;
        }
        // Each new record is compared with all earlier ones, and the message names the line of the
        // first one listed.
        for (const Asset& earlier : assets) {
            if (SameName(earlier, a)) {
                error = where + "'" + a.name + "' is listed already on line " +
                        std::to_string(earlier.line);
                return false;
            }
        }
        assets.push_back(std::move(a));
    }
    return true;
}

} // namespace velmor::mksample
