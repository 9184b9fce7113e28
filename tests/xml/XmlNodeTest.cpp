// The tree that ParseXml builds from "config.xml"-like documents.
#include "xml/XmlNode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using namespace velmor::XML;

namespace {

XmlTree Parse(std::string_view xml, bool trim = true) {
    return ParseXml(xml.data(), xml.size(), trim);
}

// The text of the only child of `node`, which must be a text node.
std::u16string OnlyText(const XmlNode* node) {
    EXPECT_EQ(node->children.size(), 1u);
    if (node->children.size() != 1 || node->children[0]->kind != XmlNode::kText) {
        return u"<no text>";
    }
    return node->children[0]->text;
}

std::u16string Attr(const XmlNode* node, std::u16string_view name) {
    const XmlAttribute* a = node->FindAttribute(name);
    return a ? a->second : u"<absent>";
}

} // namespace

TEST(XmlNode, ReadsTheShiftJisFixture) {
    std::ifstream in(VELMOR_TEST_DATA "/xml/data/config_sjis.xml", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    XmlTree root = ParseXml(bytes.data(), bytes.size(), true);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, u"config");
    EXPECT_EQ(root->parent, nullptr);

    XmlNode* title = root->FindChild(u"title");
    ASSERT_TRUE(title);
    std::vector<XmlNode*> items = title->FindChildren(u"item");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(Attr(items[0], u"name"), u"はじめから");
    EXPECT_EQ(Attr(items[0], u"y"), u"400");
    EXPECT_EQ(Attr(items[2], u"name"), u"ｵﾌﾟｼｮﾝ");
    EXPECT_EQ(items[1]->parent, title);
    EXPECT_TRUE(items[1]->children.empty());

    // Indented lines are trimmed and joined; the blank line between them disappears.
    EXPECT_EQ(OnlyText(root->FindChild(u"credit")), u"制作 月影工房\n音楽 & 効果音");
    EXPECT_EQ(root->FindChild(u"missing"), nullptr);
}

TEST(XmlNode, TextModes) {
    const std::string_view xml = "<a>\n    one  \n\n\t two\n  three\n</a>";
    XmlTree trimmed = Parse(xml, true);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(OnlyText(trimmed.get()), u"one\ntwo\nthree");
    // Without trimming, lines keep their spaces and line feeds; blank lines still go.
    XmlTree raw = Parse(xml, false);
    ASSERT_TRUE(raw);
    EXPECT_EQ(OnlyText(raw.get()), u"    one  \n\t two\n  three\n");
}

TEST(XmlNode, TextAroundElements) {
    // Text before the first element and after the last one is dropped; comments and
    // processing instructions split text runs but make no nodes.
    XmlTree root = Parse("dropped <a>x<b/>y<!-- c -->z<?pi ?></a> after");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->children.size(), 4u);
    EXPECT_EQ(root->children[0]->text, u"x");
    EXPECT_EQ(root->children[1]->name, u"b");
    EXPECT_EQ(root->children[1]->kind, XmlNode::kElement);
    EXPECT_TRUE(root->children[1]->children.empty());
    EXPECT_EQ(root->children[2]->text, u"y");
    EXPECT_EQ(root->children[3]->text, u"z");
    EXPECT_EQ(root->children[3]->kind, XmlNode::kText);
    EXPECT_TRUE(root->children[3]->name.empty());
}

TEST(XmlNode, Entities) {
    XmlTree root =
        Parse("<a v=\"&lt;&gt;&amp;&quot;&apos;&nope;&\">&lt;b&gt; &nope; &amp;amp;</a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(Attr(root.get(), u"v"), u"<>&\"'?&");
    EXPECT_EQ(OnlyText(root.get()), u"<b> ? &amp;");
}

TEST(XmlNode, InternalSubset) {
    XmlTree root = Parse("<!DOCTYPE a [\n"
                         "  <!ENTITY e \"first\">\n"
                         "  <!-- a note -->\n"
                         "  <!ENTITY e 'second'>\n"
                         "  <!ENTITY f \"&e;+&lt;\">\n"
                         "] >\n"
                         "<a v='&f;'>&e;</a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(Attr(root.get(), u"v"), u"first+<");
    EXPECT_EQ(OnlyText(root.get()), u"first");
}

TEST(XmlNode, DeclarationsWithoutSubsetAreSkipped) {
    XmlTree root = Parse("<!DOCTYPE a SYSTEM \"a>b.dtd\">\n<!ELEMENT a ANY>\n<a>t</a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, u"a");
    EXPECT_EQ(OnlyText(root.get()), u"t");
}

TEST(XmlNode, CData) {
    XmlTree root = Parse("<a>  <![CDATA[ <x> &lt; &q ]] ]]]>  </a>");
    ASSERT_TRUE(root);
    // The section is kept as written (not trimmed), apart from entity references.
    EXPECT_EQ(OnlyText(root.get()), u" <x> < &q ]] ]");
}

TEST(XmlNode, Attributes) {
    XmlTree root = Parse("<a one=\"1\" two = '2' one=\"dup\" , three=\"x y\" four=\"4\"/>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->attributes.size(), 5u);
    EXPECT_EQ(Attr(root.get(), u"one"), u"1"); // the first of two wins
    EXPECT_EQ(root->attributes[2].second, u"dup");
    EXPECT_EQ(Attr(root.get(), u"two"), u"2");
    // A value ends at a line break; the rest up to the next attribute is passed over.
    XmlTree broken = Parse("<a v=\"x\n\" w=\"2\"/>");
    ASSERT_TRUE(broken);
    EXPECT_EQ(Attr(broken.get(), u"v"), u"x");
    EXPECT_EQ(Attr(broken.get(), u"w"), u"2");
    EXPECT_EQ(Attr(broken.get(), u"V"), u"<absent>"); // names are compared exactly
}

TEST(XmlNode, EndTagClosesInnermostWhateverItsName) {
    XmlTree root = Parse("<a><b>x</c><d/></z>");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0]->name, u"b");
    EXPECT_EQ(root->children[1]->name, u"d");
}

TEST(XmlNode, LastTopLevelElementIsTheRoot) {
    XmlTree root = Parse("<first><x/></first><second/>");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name, u"second");
}

TEST(XmlNode, MalformedDocumentsGiveNoTree) {
    const char* cases[] = {
        "<a><b></b>",                               // unclosed element
        "<a>",                                      // unclosed element
        "<>",                                       // empty element name
        "<a></ >",                                  // empty end tag name
        "<a></a >",                                 // ">" must follow the end tag's name at once
        "<a x=\"1\"",                               // end of input inside a tag
        "<a x></a>",                                // attribute without "="
        "<a x=1></a>",                              // unquoted value
        "<a/ ></a>",                                // "/" not followed by ">"
        "<a><!-x--></a>",                           // a comment needs two hyphens
        "<a><!-- open </a>",                        // comment never ends
        "<a><?pi </a",                              // processing instruction never ends
        "<a><![CDATX[x]]></a>",                     // not CDATA
        "<a><![CDATA[x]></a>",                      // section never ends
        "<!DOCTYPE a [ <!ELEMENT a ANY> ]><a/>",    // only ENTITY declarations
        "<!DOCTYPE a [ <!ENTITY e \"v\" ]><a/>",    // declaration without ">"
        "<!DOCTYPE a [ <!ENTITY e v> ]><a/>",       // unquoted entity value
        "<!DOCTYPE a [ <!ENTITY e \"v\"> ] x><a/>", // junk after "]"
        "<!DOCTYPE a [ <!ENTITY e \"v\">",          // subset never ends
        "<!DOCTYPE a SYSTEM \"x><a/>",              // quote never ends
    };
    for (const char* xml : cases) {
        EXPECT_FALSE(Parse(xml)) << xml;
    }
    EXPECT_FALSE(Parse("")); // no element at all
    EXPECT_FALSE(ParseXml(nullptr, 10, true));
}

TEST(XmlNode, ShiftJisDecoding) {
    // Hiragana (two bytes), half-width katakana (one byte), an undefined pair, and a lead
    // byte cut off by the end of the data.
    XmlTree root = Parse("<a v=\"\x82\xa0\xb1\x85\x40\">\x82\xa2</a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(Attr(root.get(), u"v"), u"あｱ・");
    EXPECT_EQ(OnlyText(root.get()), u"い");
    const char cut[] = "<a>\x82";
    EXPECT_FALSE(ParseXml(cut, sizeof cut - 1, true));
    // A zero byte ends the data: what follows it is never read.
    const char zero[] = "<a>x</a>\0<b>";
    XmlTree early = ParseXml(zero, sizeof zero - 1, true);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->name, u"a");
}

TEST(XmlNode, LineEnds) {
    XmlTree root = Parse("<a>\r\n  one\r\n  two\r\n</a>");
    ASSERT_TRUE(root);
    EXPECT_EQ(OnlyText(root.get()), u"one\ntwo");
}

TEST(XmlNode, DeepNestingNeitherOverflowsNorLeaks) {
    const size_t depth = 200000;
    std::string xml;
    for (size_t i = 0; i < depth; ++i) {
        xml += "<a>";
    }
    std::string closed = xml;
    for (size_t i = 0; i < depth; ++i) {
        closed += "</a>";
    }
    XmlTree root = Parse(closed);
    ASSERT_TRUE(root);
    EXPECT_FALSE(Parse(xml)); // the partial tree is freed as well
}

TEST(XmlNode, EntityExpansionIsBounded) {
    std::string xml = "<!DOCTYPE a [<!ENTITY a0 \"xxxxxxxxxxxxxxxx\">";
    for (int i = 1; i < 12; ++i) {
        std::string prev = "&a" + std::to_string(i - 1) + ";";
        std::string value;
        for (int k = 0; k < 16; ++k) {
            value += prev;
        }
        xml += "<!ENTITY a" + std::to_string(i) + " \"" + value + "\">";
    }
    xml += "]><a>&a11;</a>";
    EXPECT_FALSE(Parse(xml));
}

TEST(XmlNode, DeleteXmlTreeDetachesFromTheParent) {
    XmlTree root = Parse("<a><b><c/></b><d/></a>");
    ASSERT_TRUE(root);
    DeleteXmlTree(root->FindChild(u"b"));
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0]->name, u"d");
    DeleteXmlTree(nullptr);
    DeleteXmlTree(root.release());
}
