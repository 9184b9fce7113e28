// Feeds arbitrary bytes to the XML reader in both text modes and walks what it builds.
#include "xml/XmlNode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using velmor::XML::XmlNode;

namespace {

// Depth-first with an explicit stack rather than recursion, so deep nesting does not grow the call
// stack; traps when a child's parent link does not point back to the node holding it.
size_t Walk(const XmlNode* root) {
    size_t count = 0;
    std::vector<const XmlNode*> pending{root};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        ++count;
        for (const auto& child : node->children) {
            if (child->parent != node) {
                __builtin_trap();
            }
            pending.push_back(child.get());
        }
        // The lookups only exercise the search code; their results are discarded.
        node->FindChild(u"a");
        node->FindAttribute(u"x");
        node->FindChildren(node->name);
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    // Each input is parsed twice, once with trimming on and once off.
    for (bool trim : {true, false}) {
        velmor::XML::XmlTree tree = velmor::XML::ParseXml(bytes, size, trim);
        if (tree) {
            Walk(tree.get());
            if (!tree->children.empty()) {
                // DeleteXmlTree is also exercised on the first child's subtree.
                velmor::XML::DeleteXmlTree(tree->children.front().get());
            }
        }
    }
    return 0;
}
