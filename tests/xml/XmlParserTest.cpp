// The parser's events and results, seen through a recording handler table.
#include "xml/XmlParser.h"
#include "xml/CMemoryReaderSJIS.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmor::XML;

namespace {

// Turns each parser callback into one text event and stores the parser's line at that moment next
// to it; Add pushes to both vectors, so events[i] and lines[i] always belong together.
struct Recorder {
    std::vector<std::u16string> events;
    size_t stopAfter = SIZE_MAX; // answer false once this many events were recorded
    std::vector<int32_t> lines;

    bool Add(XmlParser& parser, std::u16string event) {
        events.push_back(std::move(event));
        lines.push_back(parser.Line());
        // Returning false asks the parser to stop: with stopAfter = 2, the second Add sees size 2
        // < 2 fail, so exactly two events are kept.
        return events.size() < stopAfter;
    }
};

// The context pointer is the Recorder that ParseText hands to Parse, so the cast back is only
// valid for those calls.
Recorder& R(void* context) {
    return *static_cast<Recorder*>(context);
}

const XmlHandler kRecording = {
    [](XmlParser& p, void* c) { return R(c).Add(p, u"doc"); },
    [](XmlParser& p, void* c, const std::u16string& t) { return R(c).Add(p, u"text:" + t); },
    [](XmlParser& p, void* c, const std::u16string& n, XmlAttributeList& attributes) {
        std::u16string event = u"start:" + n;
        // Attributes follow the tag name as " name=value" in the list's own order, which is what
        // strings such as "start:a k=v" below rely on.
        for (const auto& [name, value] : attributes) {
            event += u" " + name + u"=" + value;
        }
        return R(c).Add(p, event);
    },
    [](XmlParser& p, void* c, const std::u16string& n) { return R(c).Add(p, u"end:" + n); },
    [](XmlParser& p, void* c, const std::u16string& m) { return R(c).Add(p, u"other:" + m); },
};

int32_t ParseText(std::string_view xml, Recorder& recorder) {
    CMemoryReaderSJIS reader(xml.data(), xml.size());
    return Parse(reader, kRecording, &recorder, true);
}

} // namespace

TEST(XmlParser, Events) {
    Recorder r;
    // The expected list has no text event for the newline before <a>, and the comment holding a
    // lone hyphen arrives whole as one "other" event.
    EXPECT_EQ(ParseText("<?xml v?>\n<a k='v'>t<!-- c - d --><b/></a>", r), kParseDone);
    const std::vector<std::u16string> expected = {
        u"doc",     u"other:<?xml v?>", u"start:a k=v", u"text:t", u"other:<!-- c - d -->",
        u"start:b", u"end:b",           u"end:a"};
    EXPECT_EQ(r.events, expected);
}

TEST(XmlParser, Results) {
    Recorder open;
    EXPECT_EQ(ParseText("<a><b/>", open), kParseError);
    Recorder stray;
    // The unmatched end tag does not fail the parse; the element after it is still read.
    EXPECT_EQ(ParseText("</x><a/>", stray), kParseDone); // an end tag with nothing open
    Recorder stopped;
    stopped.stopAfter = 2;
    EXPECT_EQ(ParseText("<a><b/></a>", stopped), kParseStopped);
    EXPECT_EQ(stopped.events.size(), 2u);
    Recorder refused;
    refused.stopAfter = 1;
    // With stopAfter = 1 the very first callback, the "doc" event, already refuses.
    EXPECT_EQ(ParseText("<a/>", refused), kParseStopped);
}

TEST(XmlParser, CountsLines) {
    Recorder r;
    // A CR LF pair counts as one line break and a lone CR counts as one too; the seven events are
    // doc, the three start tags, their three end tags, and no text.
    EXPECT_EQ(ParseText("<a>\r\n<b\r/>\n\n<c/>\r\n</a>", r), kParseDone);
    ASSERT_EQ(r.events.size(), 7u);
    EXPECT_EQ(r.lines[1], 1); // start:a
    EXPECT_EQ(r.lines[2], 3); // start:b, after CR LF and a lone CR
    EXPECT_EQ(r.lines[4], 5); // start:c
}
