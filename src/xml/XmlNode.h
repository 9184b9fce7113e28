// The tree the screens query: "config.xml" parsed into element and text nodes.
#pragma once

#include "xml/XmlParser.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmor::XML {

class XmlNode {
public:
    enum Kind : int32_t { kElement = 0, kText = 1 };

    explicit XmlNode(Kind k) : kind(k) {}
    // Frees the children without recursion, so that a deeply nested document cannot
    // exhaust the stack.
    ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // The first child element or text node whose name equals `childName`, or none.
    XmlNode* FindChild(std::u16string_view childName) const;
    // The first attribute with that name, or none; its value is `second`.
    const XmlAttribute* FindAttribute(std::u16string_view attributeName) const;
    // All children with that name, in document order.
    std::vector<XmlNode*> FindChildren(std::u16string_view childName) const;

    XmlNode* parent = nullptr; // none for the root
    Kind kind;
    std::u16string name;         // empty for text nodes
    XmlAttributeList attributes; // in document order, duplicates kept
    std::vector<std::unique_ptr<XmlNode>> children;
    std::u16string text; // text nodes only
};

// Frees a node and everything below it; a node that has a parent is first taken out of
// its parent's children. None is allowed.
void DeleteXmlTree(XmlNode* node);

struct XmlTreeDeleter {
    void operator()(XmlNode* node) const { DeleteXmlTree(node); }
};
using XmlTree = std::unique_ptr<XmlNode, XmlTreeDeleter>;

// Parses Shift-JIS bytes into a tree: the root element (the last one when the document
// has several at the top level), or none on a syntax error or when the document has no
// element. `trimLines` selects the text mode (true for "config.xml", see Parse).
XmlTree ParseXml(const char* buffer, size_t length, bool trimLines);

} // namespace velmor::XML
