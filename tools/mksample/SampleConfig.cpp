/*
 * Reads config.xml into SampleConfig and scans scripts for the first picture under each label.
 * Every number is read with sscanf from an attribute string. Attribute returns an empty string for
 * a missing node or attribute, sscanf then assigns nothing, and the field keeps what it held.
 */
#include "SampleConfig.h"

#include "lib/Text.h"
#include "xml/XmlNode.h"

#include <algorithm>
#include <cstdio>

namespace velmor::mksample {

namespace {

std::string Attribute(const XML::XmlNode* node, const char16_t* name) {
    const XML::XmlAttribute* a = node ? node->FindAttribute(name) : nullptr;
    return a ? Utf16ToUtf8(a->second) : std::string();
}

// Reads up to eight comma-separated integers in the order x, y, w, h, nx, ny, hx, hy. sscanf stops
// at the first that does not parse, so "4,8,60" sets x, y and w and leaves the rest 0.
AlbumButton ReadButton(const XML::XmlNode* node, const char16_t* name) {
    AlbumButton b;
    std::sscanf(Attribute(node, name).c_str(), "%d,%d,%d,%d,%d,%d,%d,%d", &b.x, &b.y, &b.w, &b.h,
                &b.nx, &b.ny, &b.hx, &b.hy);
    return b;
}

// Joins only the direct text children; text inside nested elements is left out.
std::string TextOf(const XML::XmlNode* node) {
    std::u16string text;
    for (const auto& child : node->children) {
        if (child->kind == XML::XmlNode::kText) {
            text += child->text;
        }
    }
    return Utf16ToUtf8(text);
}

void ReadAlbum(const XML::XmlNode* node, AlbumLayout& layout) {
    // A missing element leaves the whole layout as it was.
    if (node == nullptr) {
        return;
    }
    std::sscanf(Attribute(node, u"width").c_str(), "%d", &layout.width);
    std::sscanf(Attribute(node, u"height").c_str(), "%d", &layout.height);
    std::sscanf(Attribute(node, u"thumbsize").c_str(), "%d,%d", &layout.hoverX, &layout.rowStep);
    layout.exit = ReadButton(node, u"exit");
    layout.prev = ReadButton(node, u"prev");
    layout.next = ReadButton(node, u"next");
    // Pages are appended, so the layout must start without pages to mirror the document.
    for (const XML::XmlNode* page : node->FindChildren(u"page")) {
        std::vector<AlbumEntry>& entries = layout.pages.emplace_back();
        for (const XML::XmlNode* cg : page->FindChildren(u"cg")) {
            AlbumEntry e;
            std::sscanf(Attribute(cg, u"pos").c_str(), "%d,%d", &e.x, &e.y);
            e.flag = Attribute(cg, u"flag");
            e.content = TextOf(cg);
            entries.push_back(std::move(e));
        }
    }
}

} // namespace

int AlbumLayout::Count() const {
    int n = 0;
    for (const auto& page : pages) {
        n += static_cast<int>(page.size());
    }
    return n;
}

bool ReadSampleConfig(const std::string& sjis, SampleConfig& config, std::string& error) {
    XML::XmlTree root = XML::ParseXml(sjis.data(), sjis.size(), true);
    if (!root) {
        error = "config.xml: the document does not parse";
        return false;
    }
    const XML::XmlNode* system = root->FindChild(u"system");
    const XML::XmlNode* title = system ? system->FindChild(u"title") : nullptr;
    std::sscanf(Attribute(title, u"menu").c_str(), "%d,%d", &config.menuX, &config.menuY);
    const XML::XmlNode* backlog = system ? system->FindChild(u"backlog") : nullptr;
    if (backlog != nullptr) {
        for (const XML::XmlNode* face : backlog->FindChildren(u"face")) {
            int number = -1;
            std::string letter = Attribute(face, u"chr");
            std::sscanf(Attribute(face, u"number").c_str(), "%d", &number);
            if (number >= 0 && number < 64 && !letter.empty()) {
                config.faceLetters.resize(std::max<size_t>(config.faceLetters.size(), number + 1),
                                          '?');
                config.faceLetters[number] = AsciiUpper(letter[0]);
            }
        }
    }
    ReadAlbum(root->FindChild(u"cgalbum"), config.album);
    ReadAlbum(root->FindChild(u"sceneplay"), config.scenes);
    return true;
}

void FindLabelPictures(const std::string& script, SampleConfig& config) {
    std::string label;
    size_t start = 0;
    while (start < script.size()) {
        size_t end = script.find('\n', start);
        std::string line = script.substr(start, end == std::string::npos ? end : end - start);
        start = end == std::string::npos ? script.size() : end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (line.rfind(".LAB ", 0) == 0) {
            label = line.substr(5);
        } else if (line.rfind(".GRP ", 0) == 0 && !label.empty()) {
            // The name runs from column 5 to the next space or the line's end; only 7- or
            // 9-character names count, so ".GRP ABCDEFG 2" gives "ABCDEFG".
            std::string name = line.substr(5, line.find(' ', 5) - 5);
            if (name.size() != 7 && name.size() != 9) {
                continue;
            }
            // emplace keeps a label's first picture. It is replaced only by the first later name
            // starting with 'E', when it did not start with one itself; after that, nothing
            // replaces it.
            auto [it, added] = config.labelPictures.emplace(label, name);
            // An event picture in the label's part tells more about it than a place.
            if (!added && it->second[0] != 'E' && name[0] == 'E') {
                it->second = name;
            }
        }
    }
}

} // namespace velmor::mksample
