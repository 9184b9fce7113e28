// The backlog's parts that a replay reaches badly: the history cut into display lines with
// the faces beside the voiced entries, the thumb's place for a first line and the first
// line for a dragged thumb, and the face table read from config.xml with each malformed
// part an error that names it.
#include "script/Backlog.h"
#include "misc/Error.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmor {
namespace {

MessageHistory::Entry Entry(std::u16string text, std::u16string voice = {}) {
    return MessageHistory::Entry{std::move(text), std::move(voice)};
}

TEST(BacklogLinesTest, LinesEndAfter46CharactersOrAtALineFeedAndAnEmptyLineFollowsEachEntry) {
    const std::u16string hundred(100, u'あ');
    const BacklogLines l = BuildBacklogLines(
        {Entry(hundred), Entry(u"一行目\n二行目"), Entry(std::u16string(46, u'x') + u"\nnext")});
    const std::vector<std::u16string> expected = {
        std::u16string(46, u'あ'), std::u16string(46, u'あ'), std::u16string(8, u'あ'), u"",
        u"一行目", u"二行目", u"",
        // A line feed right after a full line ends that line only once.
        std::u16string(46, u'x'), u"", u"next", u""};
    EXPECT_EQ(l.lines, expected);
    EXPECT_TRUE(l.voices.empty());
}

TEST(BacklogLinesTest, AVoicedEntryHasItsFaceBesideItsFirstLine) {
    const BacklogLines l = BuildBacklogLines(
        {Entry(u"a\nb", u"T0001"), Entry(u"c"), Entry(std::u16string(50, u'd'), u"S0002")});
    ASSERT_EQ(l.voices.size(), 2u);
    EXPECT_EQ(l.voices[0].place, (RECT{24, 0, 72, 48}));
    EXPECT_EQ(l.voices[0].name, u"T0001");
    // "a", "b", "", "c", "" come first: the third entry begins at line 5.
    EXPECT_EQ(l.voices[1].place, (RECT{24, 120, 72, 168}));
    EXPECT_EQ(l.lines.size(), 8u);
}

TEST(BacklogThumbTest, TheThumbRunsDownTheBarAsTheFirstLineRunsToTheLast) {
    struct Case {
        int32_t first, last, top;
    };
    for (const Case& c : std::vector<Case>{
             {0, 10, 36}, {10, 10, 532}, {5, 10, 284}, {1, 3, 201}, {212, 215, 525}, {1, 1, 532}}) {
        EXPECT_EQ(BacklogThumb::TopFor(c.first, c.last), c.top) << c.first << "/" << c.last;
    }
    struct Drag {
        int32_t top, last, first;
    };
    for (const Drag& d : std::vector<Drag>{{36, 215, 0},
                                           {532, 215, 215},
                                           {0, 215, 0},     // above the bar: the top
                                           {700, 215, 215}, // below it: the end
                                           {284, 10, 5},
                                           {283, 10, 4}}) { // cut, not rounded
        EXPECT_EQ(BacklogThumb::FirstFor(d.top, d.last), d.first) << d.top << "/" << d.last;
    }
}

std::u16string ErrorOf(const std::string& xml) {
    try {
        ReadBacklogFaces(xml);
    } catch (const ExceptionHandleT& e) {
        return e.Message();
    }
    return {};
}

TEST(BacklogFacesTest, ReadsEachFaceUpperCasedInDocumentOrder) {
    const std::vector<BacklogFace> faces = ReadBacklogFaces(
        R"(<config><system><backlog><face chr="s" number="0"/><face chr="Tohko" number=" 2 "/>
        </backlog></system></config>)");
    EXPECT_EQ(faces, (std::vector<BacklogFace>{{u'S', 0}, {u'T', 2}}));
    EXPECT_TRUE(ReadBacklogFaces("<config><system><backlog/></system></config>").empty());
}

TEST(BacklogFacesTest, AMissingOrMalformedPartIsAnErrorThatNamesIt) {
    const std::vector<std::pair<std::string, std::u16string>> cases = {
        {"<config><system>", u"config.xml: the file cannot be parsed"},
        {"<config><system/></config>", u"config.xml: element 'system/backlog' is missing"},
        {"<config><backlog/></config>", u"config.xml: element 'system/backlog' is missing"},
        {R"(<config><system><backlog><face number="1"/></backlog></system></config>)",
         u"config.xml: attribute 'chr' of 'system/backlog/face' is missing"},
        {R"(<config><system><backlog><face chr="" number="1"/></backlog></system></config>)",
         u"config.xml: attribute 'chr' of 'system/backlog/face' is empty"},
        {R"(<config><system><backlog><face chr="S"/></backlog></system></config>)",
         u"config.xml: attribute 'number' of 'system/backlog/face' is missing"},
        {R"(<config><system><backlog><face chr="S" number="-1"/></backlog></system></config>)",
         u"config.xml: attribute 'number' of 'system/backlog/face' is malformed"},
        {R"(<config><system><backlog><face chr="S" number="99999"/></backlog></system></config>)",
         u"config.xml: attribute 'number' of 'system/backlog/face' is malformed"},
    };
    for (const auto& [xml, message] : cases) {
        EXPECT_EQ(ErrorOf(xml), message) << xml;
    }
}

} // namespace
} // namespace velmor
