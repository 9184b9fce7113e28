/*
 * Holds and queries a parsed XML tree and builds one from Shift-JIS bytes. ParseXml wraps the
 * buffer in a CMemoryReaderSJIS and hands Parse a table of handlers and a TreeBuilder. Start and
 * end events push and pop the builder's stack of open elements, text events attach text nodes to
 * the innermost one, and an element that starts with nothing open becomes the root. Each node owns
 * its children through unique pointers and keeps a raw pointer to its parent.
 */
#include "xml/XmlNode.h"

#include "xml/CMemoryReaderSJIS.h"

#include <algorithm>

namespace velmor::XML {

XmlNode::~XmlNode() {
    // Descendants are moved into a worklist and released one at a time with empty child lists, so
    // destroying a deep tree never recurses.
    std::vector<std::unique_ptr<XmlNode>> pending = std::move(children);
    while (!pending.empty()) {
        std::unique_ptr<XmlNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->children) {
            pending.push_back(std::move(child));
        }
        node->children.clear();
    }
}

// A linear scan in document order that returns the first child whose name equals childName, or
// null.
XmlNode* XmlNode::FindChild(std::u16string_view childName) const {
    for (const auto& child : children) {
        if (child->name == childName) {
            return child.get();
        }
    }
    return nullptr;
}

const XmlAttribute* XmlNode::FindAttribute(std::u16string_view attributeName) const {
    for (const auto& attribute : attributes) {
        if (attribute.first == attributeName) {
            return &attribute;
        }
    }
    return nullptr;
}

std::vector<XmlNode*> XmlNode::FindChildren(std::u16string_view childName) const {
    std::vector<XmlNode*> found;
    for (const auto& child : children) {
        if (child->name == childName) {
            found.push_back(child.get());
        }
    }
    return found;
}

void DeleteXmlTree(XmlNode* node) {
    if (!node) {
        return;
    }
    // A node that its parent lists is destroyed by erasing its owning pointer, which takes its
    // subtree with it; a node without a parent, or one its parent does not list, is deleted below.
    if (node->parent) {
        auto& siblings = node->parent->children;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [node](const auto& child) { return child.get() == node; });
        if (it != siblings.end()) {
            siblings.erase(it);
            return;
        }
    }
    // The tree's own factory made the root; this is its one owner.
    std::unique_ptr<XmlNode> owned(node);
}

namespace {

// The tree builder: its handlers turn the parser's events into nodes.
struct TreeBuilder {
    XmlTree root;
    // Text and new elements attach to the back entry; an empty stack means no element is open.
    std::vector<XmlNode*> open; // the open elements, innermost last
};

XmlNode* Append(XmlNode* parent, std::unique_ptr<XmlNode> node) {
    node->parent = parent;
    parent->children.push_back(std::move(node));
    return parent->children.back().get();
}

bool OnStartDocument(XmlParser&, void*) {
    return true;
}

bool OnText(XmlParser&, void* context, const std::u16string& text) {
    auto* builder = static_cast<TreeBuilder*>(context);
    // Text outside every element is dropped.
    if (!builder->open.empty()) {
        auto node = std::make_unique<XmlNode>(XmlNode::kText);
        node->text = text;
        Append(builder->open.back(), std::move(node));
    }
    return true;
}

bool OnStartElement(XmlParser&, void* context, const std::u16string& name,
                    XmlAttributeList& attributes) {
    auto* builder = static_cast<TreeBuilder*>(context);
    auto node = std::make_unique<XmlNode>(XmlNode::kElement);
    node->name = name;
    node->attributes = std::move(attributes);
    XmlNode* added;
    // Here reset deletes any earlier root together with its whole subtree.
    if (builder->open.empty()) {
        // A later top-level element replaces the earlier one as the root.
        builder->root.reset(node.release());
        added = builder->root.get();
    } else {
        added = Append(builder->open.back(), std::move(node));
    }
    builder->open.push_back(added);
    return true;
}

bool OnEndElement(XmlParser&, void* context, const std::u16string&) {
    auto* builder = static_cast<TreeBuilder*>(context);
    // The end tag's name is not checked against the open element; an end tag with nothing open is
    // ignored.
    if (!builder->open.empty()) {
        builder->open.pop_back();
    }
    return true;
}

bool OnOtherMarkup(XmlParser&, void*, const std::u16string&) {
    return true;
}

constexpr XmlHandler kTreeHandlers = {OnStartDocument, OnText, OnStartElement, OnEndElement,
                                      OnOtherMarkup};

} // namespace

XmlTree ParseXml(const char* buffer, size_t length, bool trimLines) {
    // A null buffer is read as empty data, so the reader reports the end at once.
    CMemoryReaderSJIS reader(buffer, buffer ? length : 0);
    TreeBuilder builder;
    // A parse error discards the partial tree; otherwise the result is null when no element was
    // seen.
    if (Parse(reader, kTreeHandlers, &builder, trimLines) == kParseError) {
        return nullptr;
    }
    return std::move(builder.root);
}

} // namespace velmor::XML
