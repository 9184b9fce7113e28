/*
 * Parses a thumbnail layout element of the config XML into a SceneReplayLayout, raising an engine
 * error tagged with this source and a fixed line for each missing or malformed part. Every numeric
 * attribute goes through ReadNumbers, which accepts only an exact count of comma-separated
 * integers within ±kLargest, so all sizes and coordinates read here fit easily in 32 bits.
 * ReadThumbnailLayout reads the sizes, the optional thumbsize, the three required buttons and then
 * each page of cg entries. The layout's index helpers then map an entry to its row in the
 * thumbnail atlas.
 */
#include "script/screens/SceneReplayLayout.h"

#include "misc/Error.h"
#include "script/core/ConfigFile.h"
#include "script/core/NameList.h"
#include "xml/XmlNode.h"

#include <algorithm>
#include <limits>

namespace velmor {

namespace {

constexpr std::u16string_view kSource = u"script/scr_gui";
// The lines of the layout's errors, in the engine's own numbering.
constexpr int32_t kLineConfigMissing = 1712;
constexpr int32_t kLineUnparsable = 1716;
constexpr int32_t kLineElementMissing = 1721;
constexpr int32_t kLineAttributeMissing = 1724;
constexpr int32_t kLineMalformed = 1727;
// A size or cell coordinate beyond this cannot be a place in a picture.
constexpr int64_t kLargest = 32767;

[[noreturn]] void Missing(std::u16string_view path) {
    RaiseError(kSource, kLineElementMissing, ExceptionHandleT::kError, nullptr,
               u"config.xml: element '%s' is missing", path);
}

[[noreturn]] void Malformed(std::u16string_view name, std::u16string_view path) {
    RaiseError(kSource, kLineMalformed, ExceptionHandleT::kError, nullptr,
               u"config.xml: attribute '%s' of '%s' is malformed", name, path);
}

const std::u16string* FindAttribute(const XML::XmlNode& element, std::u16string_view name) {
    const XML::XmlAttribute* attribute = element.FindAttribute(name);
    return attribute ? &attribute->second : nullptr;
}

const std::u16string& Attribute(const XML::XmlNode& element, std::u16string_view name,
                                std::u16string_view path) {
    const std::u16string* value = FindAttribute(element, name);
    if (!value) {
        RaiseError(kSource, kLineAttributeMissing, ExceptionHandleT::kError, nullptr,
                   u"config.xml: attribute '%s' of '%s' is missing", name, path);
    }
    return *value;
}

bool IsSpace(char16_t c) {
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// Exactly `count` comma-separated decimal numbers, each within ±kLargest; false otherwise.
bool ReadNumbers(std::u16string_view text, int32_t* out, size_t count) {
    // Example: " 3 , -4" with count 2 gives 3 and -4; "3,4," fails because text is left over, and
    // "3" fails for want of the comma.
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
            if (at >= text.size() || text[at] != u',') {
                return false;
            }
            ++at;
        }
        while (at < text.size() && IsSpace(text[at])) {
            ++at;
        }
        const bool negative = at < text.size() && text[at] == u'-';
        // At most one sign is skipped; a sign with no digit after it fails below.
        at += negative || (at < text.size() && text[at] == u'+') ? 1 : 0;
        int64_t n = 0;
        const size_t digits = at;
        for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
            n = n * 10 + (text[at] - u'0');
            // Checked after each digit, so a long digit string stops before n can overflow: 32767
            // passes, 32768 fails.
            if (n > kLargest) {
                return false;
            }
        }
        if (at == digits) {
            return false;
        }
        out[i] = int32_t(negative ? -n : n);
        while (at < text.size() && IsSpace(text[at])) {
            ++at;
        }
    }
    // Spaces after the last number were already skipped, so only other leftover text fails here.
    return at == text.size();
}

void Numbers(const XML::XmlNode& element, std::u16string_view name, std::u16string_view path,
             int32_t* out, size_t count) {
    if (!ReadNumbers(Attribute(element, name, path), out, count)) {
        Malformed(name, path);
    }
}

// An optional size: the default when absent, and at least one pixel when given.
int32_t Size(const XML::XmlNode& element, std::u16string_view name, int32_t fallback) {
    const std::u16string* value = FindAttribute(element, name);
    int32_t size = fallback;
    // Absent, the fallback stays (140 by 105 by default); "0", a negative number or a non-number
    // is malformed. The error names the element, not a full path.
    if (value && (!ReadNumbers(*value, &size, 1) || size <= 0)) {
        Malformed(name, element.name);
    }
    return size;
}

SceneReplayLayout::PageButton ReadButton(const XML::XmlNode& element, std::u16string_view name) {
    int32_t v[8];
    // Eight numbers: screen x and y, a width and height shared by all three rectangles, then the x
    // and y of the normal and the lit cell. For "10,20,80,30,0,600,80,600" the place is
    // {10,20,90,50}, the normal cell {0,600,80,630} and the lit cell {80,600,160,630}.
    Numbers(element, name, element.name, v, 8);
    if (v[2] < 0 || v[3] < 0) {
        Malformed(name, element.name);
    }
    return {RECT{v[0], v[1], v[0] + v[2], v[1] + v[3]}, RECT{v[4], v[5], v[4] + v[2], v[5] + v[3]},
            RECT{v[6], v[7], v[6] + v[2], v[7] + v[3]}};
}

// The text content of `element`: its text nodes one after another.
std::u16string TextOf(const XML::XmlNode& element) {
    std::u16string text;
    for (const auto& child : element.children) {
        // Only direct text children count; text inside nested elements is left out.
        if (child->kind == XML::XmlNode::kText) {
            text += child->text;
        }
    }
    return text;
}

std::vector<SceneReplayLayout::Entry> ReadPage(const XML::XmlNode& page,
                                               std::u16string_view layout) {
    const std::u16string path = std::u16string(layout) + u"/page/cg";
    std::vector<SceneReplayLayout::Entry> entries;
    for (const XML::XmlNode* cg : page.FindChildren(u"cg")) {
        // Entries keep document order, which becomes both their order on the page and their global
        // index.
        if (cg->kind != XML::XmlNode::kElement) {
            continue;
        }
        SceneReplayLayout::Entry entry;
        int32_t pos[2];
        Numbers(*cg, u"pos", path, pos, 2);
        entry.pos = POINT{pos[0], pos[1]};
        entry.flag = Attribute(*cg, u"flag", path);
        entry.text = TextOf(*cg);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

int32_t SceneReplayLayout::Total() const {
    return FirstIndex(pages.size());
}

int32_t SceneReplayLayout::FirstIndex(size_t page) const {
    size_t first = 0;
    // A page past the last is clamped, so FirstIndex(pages.size()) is the total. With pages of 6,
    // 6 and 3 entries, FirstIndex(2) is 12 and Total() is 15.
    for (size_t p = 0; p < page && p < pages.size(); ++p) {
        first += pages[p].size();
    }
    return int32_t(first);
}

RECT SceneReplayLayout::ThumbnailCell(int32_t index, bool lit) const {
    // The rows of a long list may pass what a RECT holds; such a row lies outside any
    // picture, so it is held at the largest place and shows nothing.
    const int64_t top =
        std::min<int64_t>(int64_t(index) * rowStep, std::numeric_limits<int32_t>::max() - kLargest);
    // Example: index 3 with rowStep 105, lit with litX 140 and 140×105 thumbnails, gives {140,
    // 315, 280, 420}.
    const int32_t left = lit ? litX : 0;
    return RECT{left, int32_t(top), left + width, int32_t(top) + height};
}

SceneReplayLayout ReadSceneReplayLayout(std::string_view xml) {
    return ReadThumbnailLayout(xml, u"sceneplay");
}

SceneReplayLayout ReadThumbnailLayout(std::string_view xml, std::u16string_view name) {
    XML::XmlTree root = ParseConfig(xml, kLineUnparsable);
    const XML::XmlNode* element = root->FindChild(name);
    if (!element || element->kind != XML::XmlNode::kElement) {
        Missing(name);
    }
    SceneReplayLayout layout;
    layout.width = Size(*element, u"width", layout.width);
    layout.height = Size(*element, u"height", layout.height);
    // Its first number is the lit column's x, its second the row step, both non-negative; without
    // the attribute both stay 0, so every row shares one cell.
    if (const std::u16string* thumb = FindAttribute(*element, u"thumbsize")) {
        int32_t v[2];
        if (!ReadNumbers(*thumb, v, 2) || v[0] < 0 || v[1] < 0) {
            Malformed(u"thumbsize", name);
        }
        layout.litX = v[0];
        layout.rowStep = v[1];
    }
    // Read in the order of the Button enum, so each array index equals the MenuButtons index
    // ThumbnailPages gives that button.
    layout.buttons[SceneReplayLayout::kExit] = ReadButton(*element, u"exit");
    layout.buttons[SceneReplayLayout::kPrevious] = ReadButton(*element, u"prev");
    layout.buttons[SceneReplayLayout::kNext] = ReadButton(*element, u"next");
    for (const XML::XmlNode* page : element->FindChildren(u"page")) {
        if (page->kind == XML::XmlNode::kElement) {
            layout.pages.push_back(ReadPage(*page, name));
        }
    }
    // Only element pages count, so page children that are all non-elements also leave the page
    // missing.
    if (layout.pages.empty()) {
        Missing(std::u16string(name) + u"/page");
    }
    return layout;
}

SceneReplayLayout LoadSceneReplayLayout(IArchive* scriptArchive) {
    return LoadThumbnailLayout(scriptArchive, u"sceneplay");
}

SceneReplayLayout LoadThumbnailLayout(IArchive* scriptArchive, std::u16string_view name) {
    return ReadThumbnailLayout(LoadConfigText(scriptArchive, kLineConfigMissing), name);
}

bool IsSceneUnlocked(const NameList& scenes, std::u16string_view flag) {
    // An empty flag is never unlocked, whatever the list holds.
    return !flag.empty() && scenes.Contains(flag);
}

} // namespace velmor
