/*
 * Parses the system section of config.xml into a SystemConfig. Element and Attribute fetch
 * required nodes and raise an engine error that names the missing path. ScanInt, ToInt and ToPoint
 * read numbers leniently, as "%d" does, and ReadPositions turns each pos element of a chr or chl
 * table into a letter and an x offset. ReadSystemConfig walks the tree in a fixed order, so the
 * first missing item it meets is the one reported, and PositionFor later looks characters up in
 * the resulting tables.
 */
#include "script/core/SystemConfig.h"

#include "lib/Text.h"
#include "misc/Error.h"
#include "script/core/ConfigFile.h"
#include "xml/XmlNode.h"

#include <limits>

namespace velmor {

namespace {

// The source name passed to RaiseError with each of the line codes below.
constexpr std::u16string_view kSource = u"script/scr_gui";
// The lines of the configuration's errors, in the engine's own numbering.
constexpr int32_t kLineConfigMissing = 1402;
constexpr int32_t kLineConfigUnparsable = 1407;
constexpr int32_t kLineElementMissing = 1415;
constexpr int32_t kLineAttributeMissing = 1418;

const XML::XmlNode& Element(const XML::XmlNode& parent, std::u16string_view name,
                            std::u16string_view path) {
    const XML::XmlNode* child = parent.FindChild(name);
    // A child of another node kind with the same name counts as missing.
    if (!child || child->kind != XML::XmlNode::kElement) {
        RaiseError(kSource, kLineElementMissing, ExceptionHandleT::kError, nullptr,
                   u"config.xml: element '%s' is missing", path);
    }
    return *child;
}

const std::u16string& Attribute(const XML::XmlNode& element, std::u16string_view name,
                                std::u16string_view path) {
    const XML::XmlAttribute* attribute = element.FindAttribute(name);
    if (!attribute) {
        RaiseError(kSource, kLineAttributeMissing, ExceptionHandleT::kError, nullptr,
                   u"config.xml: attribute '%s' of '%s' is missing", name, path);
    }
    // Returns a reference into the parsed tree, so callers copy the value before the tree is
    // destroyed.
    return attribute->second;
}

bool IsSpace(char16_t c) {
    // Space plus tab through carriage return (tab, line feed, vertical tab, form feed, carriage
    // return), the set C's isspace uses in the default locale.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// A decimal integer at `at` after white space and a sign, as "%d" reads it: false when
// there is no digit. Values beyond 32 bits are held at the nearest limit.
bool ScanInt(std::u16string_view text, size_t& at, int32_t& value) {
    while (at < text.size() && IsSpace(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        negative = text[at] == u'-';
        ++at;
    }
    // A sign with no digit after it fails, with `at` already past the sign.
    if (at >= text.size() || text[at] < u'0' || text[at] > u'9') {
        return false;
    }
    int64_t n = 0;
    // Capped at 2^31 so that the negative limit stays reachable: "-2147483648" gives exactly
    // INT32_MIN, while "99999999999" is held at 2^31 and then clamped to INT32_MAX.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        n = n * 10 + (text[at] - u'0');
        if (n > kLimit) {
            n = kLimit;
        }
    }
    n = negative ? -n : n;
    value =
        int32_t(n > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : n);
    return true;
}

int32_t ToInt(std::u16string_view text) {
    size_t at = 0;
    int32_t value = 0;
    // Text with no number reads as 0, for example "abc" or "-".
    return ScanInt(text, at, value) ? value : 0;
}

// "%d,%d": the second number only after the first and a comma.
POINT ToPoint(std::u16string_view text) {
    POINT p;
    size_t at = 0;
    // For "12,34", x is 12 and y is 34; for "12 ,34" the scan stops at the space before the comma,
    // so only x is read.
    if (ScanInt(text, at, p.x) && at < text.size() && text[at] == u',') {
        ++at;
        ScanInt(text, at, p.y);
    }
    return p;
}

std::vector<CharacterPosition> ReadPositions(const XML::XmlNode& table, std::u16string_view path) {
    std::vector<CharacterPosition> positions;
    // Errors name the pos element under its table, for example "system/chr/pos".
    const std::u16string posPath = std::u16string(path) + u"/pos";
    for (const XML::XmlNode* pos : table.FindChildren(u"pos")) {
        // Children named pos that are not elements are skipped, not reported.
        if (pos->kind != XML::XmlNode::kElement) {
            continue;
        }
        const std::u16string& name = Attribute(*pos, u"name", posPath);
        const std::u16string& x = Attribute(*pos, u"x", posPath);
        // Only the first character of name counts; '*' is kept as it is for PositionFor's wildcard
        // test, and other letters are upper-cased to match PositionFor's upper-cased lookup.
        char16_t letter = name.empty() ? u'\0' : name[0];
        positions.push_back(
            CharacterPosition{letter == u'*' ? letter : AsciiUpper(letter), ToInt(x)});
    }
    return positions;
}

} // namespace

SystemConfig ReadSystemConfig(std::string_view xml) {
    // ParseConfig is given the line code to report for a file that does not parse.
    XML::XmlTree root = ParseConfig(xml, kLineConfigUnparsable);
    const XML::XmlNode& system = Element(*root, u"system", u"system");
    SystemConfig config;
    const XML::XmlNode& name = Element(system, u"name", u"system/name");
    config.firstName = Attribute(name, u"first", u"system/name");
    config.lastName = Attribute(name, u"last", u"system/name");
    config.titleMenu =
        ToPoint(Attribute(Element(system, u"title", u"system/title"), u"menu", u"system/title"));
    config.creditCount =
        ToInt(Attribute(Element(system, u"ending", u"system/ending"), u"credit", u"system/ending"));
    // bgm elements are optional: one that lacks mode or name, or has another mode, is ignored, and
    // a later one with the same mode overwrites an earlier one.
    for (const XML::XmlNode* bgm : system.FindChildren(u"bgm")) {
        const XML::XmlAttribute* mode = bgm->FindAttribute(u"mode");
        const XML::XmlAttribute* music = bgm->FindAttribute(u"name");
        if (!mode || !music) {
            continue;
        }
        if (mode->second == u"title") {
            config.titleMusic = music->second;
        } else if (mode->second == u"cgmode") {
            config.cgModeMusic = music->second;
        }
    }
    // Both tables are required elements, though either may hold no pos entries.
    config.chrPositions = ReadPositions(Element(system, u"chr", u"system/chr"), u"system/chr");
    config.chlPositions = ReadPositions(Element(system, u"chl", u"system/chl"), u"system/chl");
    return config;
}

SystemConfig LoadSystemConfig(IArchive* scriptArchive) {
    // LoadConfigText is given the line code to report for a missing file.
    return ReadSystemConfig(LoadConfigText(scriptArchive, kLineConfigMissing));
}

int32_t PositionFor(const std::vector<CharacterPosition>& table, char16_t letter) {
    // The first match in table order wins, so "a" finds an entry 'A', and a '*' entry placed
    // before a letter's own entry hides that entry.
    const char16_t upper = AsciiUpper(letter);
    for (const CharacterPosition& entry : table) {
        if (entry.letter == upper || entry.letter == u'*') {
            return entry.x;
        }
    }
    return 0;
}

} // namespace velmor
