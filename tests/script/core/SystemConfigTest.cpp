// The system section of config.xml: what it reads, the engine error that names a missing
// element or attribute, and the character position tables.
#include "script/core/SystemConfig.h"
#include "../ScriptTestSupport.h"
#include "misc/Error.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velmor {
namespace {

// The declaration names Shift_JIS, so every use passes the text through test::Sjis first; the menu
// value keeps its leading space, and the chl entry's x is not a number, on purpose for the checks
// below.
const char* const kConfig = R"(<?xml version="1.0" encoding="Shift_JIS"?>
<config>
  <system>
    <name first="湊" last="水瀬"/>
    <title menu=" 524,248"/>
    <ending credit="4"/>
    <bgm mode="title" name="TITLE"/>
    <bgm mode="other" name="NO"/>
    <bgm mode="cgmode" name="ALBUM"/>
    <chr>
      <pos name="s" x="200"/>
      <pos name="*" x="-12"/>
    </chr>
    <chl>
      <pos name="T" x="x40"/>
    </chl>
  </system>
</config>)";

TEST(SystemConfigTest, ReadsNamesPlacesMusicAndPositions) {
    // ReadSystemConfig works on the encoded bytes, so the names come back as UTF-16 only after it
    // decodes them from Shift_JIS.
    SystemConfig config = ReadSystemConfig(test::Sjis(kConfig));
    EXPECT_EQ(config.firstName, u"湊");
    EXPECT_EQ(config.lastName, u"水瀬");
    // The menu attribute is " 524,248" with a leading space, and it still reads as the point
    // 524,248.
    EXPECT_EQ(config.titleMenu, (POINT{524, 248}));
    EXPECT_EQ(config.creditCount, 4);
    EXPECT_EQ(config.titleMusic, u"TITLE");
    EXPECT_EQ(config.cgModeMusic, u"ALBUM");
    // Letters are upper-cased, "*" stays; a non-numeric x is 0.
    EXPECT_EQ(config.chrPositions, (std::vector<CharacterPosition>{{u'S', 200}, {u'*', -12}}));
    // The chl entry's x is "x40", which reads as 0 rather than 40.
    EXPECT_EQ(config.chlPositions, (std::vector<CharacterPosition>{{u'T', 0}}));
}

TEST(SystemConfigTest, AMissingEntryIsAnEngineErrorThatNamesIt) {
    // Each case damages its own copy of this text, so a case never sees the previous one's change.
    const std::string full = kConfig;
    const struct {
        std::string from, to;
        std::u16string message;
    } cases[] = {
        {"<system>", "<sys>", u"config.xml: element 'system' is missing"},
        {"<name first", "<nam first", u"config.xml: element 'system/name' is missing"},
        {"first=", "frst=", u"config.xml: attribute 'first' of 'system/name' is missing"},
        {"last=", "lst=", u"config.xml: attribute 'last' of 'system/name' is missing"},
        {"menu=", "place=", u"config.xml: attribute 'menu' of 'system/title' is missing"},
        {"<ending", "<end", u"config.xml: element 'system/ending' is missing"},
        {"credit=", "pages=", u"config.xml: attribute 'credit' of 'system/ending' is missing"},
        {"<chl>", "<chx>", u"config.xml: element 'system/chl' is missing"},
        {"x=\"200\"", "y=\"200\"", u"config.xml: attribute 'x' of 'system/chr/pos' is missing"},
        {"<?xml", "<<?xml", u"config.xml: the file cannot be parsed"},
    };
    for (const auto& c : cases) {
        std::string broken = full;
        // Only the first occurrence of `from` is replaced; every chosen `from` appears once in
        // kConfig, so the damage hits just the element or attribute named in the message.
        broken.replace(broken.find(c.from), c.from.size(), c.to);
        // Renaming only the opening chl tag would leave the closing tag unmatched, so the file
        // would fail to parse instead of lacking an element; the closing tag is renamed to match.
        if (c.from == "<chl>") {
            broken.replace(broken.find("</chl>"), 6, "</chx>");
        }
        try {
            ReadSystemConfig(test::Sjis(broken));
            ADD_FAILURE() << c.from << ": no error";
        } catch (const ExceptionHandleT& e) {
            // The parse failure carries the same source as the missing entries.
            EXPECT_EQ(e.Message(), c.message) << c.from;
            EXPECT_EQ(e.Source(), u"script/scr_gui");
        }
    }
    // Music and positions may be left out.
    std::string bare = "<config><system><name first='a' last='b'/><title menu='1,2'/>"
                       "<ending credit='0'/><chr/><chl/></system></config>";
    // The text is plain ASCII with single-quoted attributes, so it needs no Shift_JIS conversion.
    SystemConfig config = ReadSystemConfig(bare);
    EXPECT_TRUE(config.titleMusic.empty());
    EXPECT_TRUE(config.chrPositions.empty());
    EXPECT_EQ(config.titleMenu, (POINT{1, 2}));
}

TEST(SystemConfigTest, LoadingReadsTheScriptArchiveAndGivesThePlayerTheNames) {
    namespace fs = std::filesystem;
    const test::ScratchFolder scratch("velmor_system_config");
    const fs::path& dir = scratch.Path();
    fs::create_directories(dir / "empty");
    try {
        // An empty folder opened as a directory archive has no config.xml, so loading fails before
        // any reading.
        LoadSystemConfig(CreateDirArchive(Utf8ToUtf16((dir / "empty").string())).Get());
        ADD_FAILURE() << "no error";
    } catch (const ExceptionHandleT& e) {
        EXPECT_EQ(e.Message(), u"Script: file not found 'config.xml'");
    }

    // A name longer than its 63 characters is cut.
    std::string config = test::Sjis(kConfig);
    // One kanji is two bytes in Shift_JIS, so replacing two bytes swaps the first name for 70
    // ASCII letters.
    config.replace(config.find(test::Sjis("湊")), 2, std::string(70, 'n'));
    // Binary mode writes the Shift_JIS bytes unchanged.
    std::ofstream(dir / "config.xml", std::ios::binary) << config;
    GameSession session;
    // TakeConfig puts the first name at index 0 and the last name at index 1 of the player's
    // names, cutting each to 63 characters.
    session.TakeConfig(LoadSystemConfig(CreateDirArchive(Utf8ToUtf16(dir.string())).Get()));
    EXPECT_EQ(session.records.names[0], std::u16string(63, u'n'));
    EXPECT_EQ(session.records.names[1], u"水瀬");
    EXPECT_EQ(session.config.creditCount, 4);
}

TEST(SystemConfigTest, APositionIsTheFirstEntryForTheLetterOrTheWildcard) {
    const std::vector<CharacterPosition> table{{u'S', 200}, {u'*', 400}, {u'T', 600}};
    // An exact letter match gives its own x.
    EXPECT_EQ(PositionFor(table, u'S'), 200);
    // A lower-case query matches the upper-case entry.
    EXPECT_EQ(PositionFor(table, u's'), 200);
    // R has no entry, so the wildcard that follows S answers.
    EXPECT_EQ(PositionFor(table, u'R'), 400);
    EXPECT_EQ(PositionFor(table, u'T'), 400); // the wildcard comes first
    // Without a match or a wildcard the position is 0, and an empty table gives 0 too.
    EXPECT_EQ(PositionFor({{u'S', 200}}, u'R'), 0);
    EXPECT_EQ(PositionFor({}, u'S'), 0);
}

} // namespace
} // namespace velmor
