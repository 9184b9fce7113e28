// The backlog's parts that a replay reaches badly: the history cut into display lines with
// the faces beside the voiced entries, the thumb's place for a first line and the first
// line for a dragged thumb, and the face table read from config.xml with each malformed
// part an error that names it. Then the viewer itself over a short history: opened at the
// top without a thumb, a font change taken up and handed back, an abort and a voice
// without a face.
#include "script/story/Backlog.h"
#include "../ScriptTestSupport.h"
#include "archive/IArchive.h"
#include "dxdraw/DxMessView2.h"
#include "dxdraw/DxSurface32.h"
#include "misc/Error.h"
#include "misc/Settings.h"
#include "script/story/NoticeBox.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace velmor {
namespace {

MessageHistory::Entry Entry(std::u16string text, std::u16string voice = {}) {
    return MessageHistory::Entry{std::move(text), std::move(voice)};
}

// Half-width characters 12 pixels wide and all others 24, as at the normal size.
int32_t Columns(std::u16string_view text) {
    return 12 * DisplayWidth(text);
}

BacklogLines Build(const std::deque<MessageHistory::Entry>& entries, int32_t width = 552) {
    return BuildBacklogLines(entries, width, 24, &Columns);
}

TEST(BacklogLinesTest, LinesEndAtTheWidthOrAtALineFeedAndAnEmptyLineFollowsEachEntry) {
    const std::u16string fifty(50, u'あ');
    const struct {
        std::deque<MessageHistory::Entry> entries;
        int32_t width;
        std::vector<std::u16string> lines;
    } cases[] = {
        {{Entry(fifty), Entry(u"一行目\n二行目")},
         552,
         {std::u16string(23, u'あ'), std::u16string(23, u'あ'), std::u16string(4, u'あ'), u"",
          u"一行目", u"二行目", u""}},
        // A feed takes no room: after a full line it only ends it, as in the message window.
        {{Entry(std::u16string(46, u'x') + u"\nnext")},
         552,
         {std::u16string(46, u'x'), u"next", u""}},
        // A stop never begins a line: the character before it goes along, with one or two.
        {{Entry(u"あいう。え")}, 72, {u"あい", u"う。え", u""}},
        {{Entry(u"あい」。う")}, 72, {u"あ", u"い」。", u"う", u""}},
        // A line of stops alone is cut where its width ends.
        {{Entry(u"。」、")}, 24, {u"。", u"」", u"、", u""}},
        // A character wider than the whole line still gets a line of its own.
        {{Entry(u"あい")}, 10, {u"あ", u"い", u""}},
    };
    for (const auto& c : cases) {
        const BacklogLines l = Build(c.entries, c.width);
        EXPECT_EQ(l.lines, c.lines) << Utf16ToUtf8(c.entries[0].text);
        EXPECT_TRUE(l.voices.empty());
    }
}

TEST(BacklogLinesTest, AVoicedEntryHasItsFaceBesideItsFirstLine) {
    const BacklogLines l =
        Build({Entry(u"a\nb", u"T0001"), Entry(u"c"), Entry(std::u16string(50, u'd'), u"S0002")});
    ASSERT_EQ(l.voices.size(), 2u);
    EXPECT_EQ(l.voices[0].place, (RECT{24, 0, 72, 48}));
    EXPECT_EQ(l.voices[0].name, u"T0001");
    // "a", "b", "", "c", "" come first: the third entry begins at line 5.
    EXPECT_EQ(l.voices[1].place, (RECT{24, 120, 72, 168}));
    EXPECT_EQ(l.lines.size(), 8u);
    // Taller lines place the faces further down.
    EXPECT_EQ(
        BuildBacklogLines({Entry(u"a"), Entry(u"b", u"T0001")}, 552, 36, &Columns).voices[0].place,
        (RECT{24, 72, 72, 120}));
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

namespace fs = std::filesystem;

class BacklogViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir / "title");
        std::ofstream(m_dir / "config.xml")
            << R"(<config><system><backlog><face chr="S" number="1"/></backlog></system></config>)";
        ComPtr<DxDraw::DxSurface32> faces = DxDraw::CreateSurface(32);
        faces->Create(96, 48);
        faces->Fill(nullptr, 0x00FF00, 255);
        ASSERT_TRUE(faces->SaveBmp24(Utf8ToUtf16((m_dir / "title" / "backlogface.bmp").string())));
        m_archive = CreateDirArchive(Utf8ToUtf16(m_dir.string()));
        game.session.hooks.scriptArchive = m_archive.Get();
        MessageHistory& history = game.session.records.history;
        history.Append(u"一つ目", u"");
        history.Append(u"二つ目の\n二行目", u"S0001");
        history.Append(u"三つ目", u"");
    }
    // Runs the viewer; `frame` sets the keys of each frame, counted from its opening. Every
    // frame is a step of the input repeat, as at 60 frames a second.
    void Run(std::function<void(int, test::FakePlatform&)> frame) {
        const int start = game.frames.frame;
        game.frames.script = [=](int f, test::FakePlatform& p) {
            p.counter += 17;
            frame(f - start, p);
        };
        ShowBacklog(game.session);
    }
    std::vector<std::string> Redraws() const {
        std::vector<std::string> out;
        for (const std::string& e : game.trace.events) {
            if (e.rfind("backlog ", 0) == 0) {
                out.push_back(e);
            }
        }
        return out;
    }

    test::GameFixture game;
    test::ScratchFolder m_scratch{"velmor_backlog_viewer"};
    const fs::path& m_dir = m_scratch.Path();
    ComPtr<IArchive> m_archive;
};

TEST_F(BacklogViewerTest, AShortHistoryStartsAtTheTopWithoutAThumbAndTakesUpAFontChange) {
    size_t views = 0;
    uint32_t bitsWhileOpen = ~0u;
    Run([&](int f, test::FakePlatform& p) {
        views = f == 2 ? game.root.Children().size() : views;
        p.SetKey(key::kDown, f >= 2 && f <= 3); // nothing below to scroll to
        p.input.wheel = f == 4 ? -120 : 0;
        p.SetKey(key::kUp, f == 5); // nothing above either
        if (f == 6) {
            game.session.records.settingsChanged |= GameRecords::kFontChanged;
        }
        bitsWhileOpen = f == 8 ? game.session.records.settingsChanged : bitsWhileOpen;
        p.SetKey(key::kMouseRight, f == 9);
    });
    // "一つ目" and its empty line, two lines and one, one and one: seven lines.
    EXPECT_EQ(Redraws(), (std::vector<std::string>{"backlog 7 0", "backlog 7 0"}));
    EXPECT_EQ(views, 3u); // the dim layer, the text view and the scroll bar
    EXPECT_EQ(bitsWhileOpen & GameRecords::kFontChanged, 0u);
    EXPECT_NE(game.session.records.settingsChanged & GameRecords::kFontChanged, 0u);
    EXPECT_TRUE(game.root.Children().empty());
    EXPECT_TRUE(game.frames.platform.asserts.empty());
}

TEST_F(BacklogViewerTest, AnAbortLeavesNothingOfTheViewerAndGoesOn) {
    EXPECT_THROW(Run([](int f, test::FakePlatform&) {
                     if (f == 3) {
                         throw ScriptException(ScriptAbort::Title);
                     }
                 }),
                 ScriptException);
    EXPECT_TRUE(game.root.Children().empty());
}

TEST_F(BacklogViewerTest, AVoiceWithoutAFaceIsReportedAndTheViewerGoesOn) {
    game.session.records.history.Append(u"四つ目", u"X0001");
    Run([](int f, test::FakePlatform& p) { p.SetKey(key::kEscape, f == 3); });
    ASSERT_EQ(game.frames.platform.asserts.size(), 1u);
    EXPECT_NE(game.frames.platform.asserts[0].find(u"ボイス番号が規定外です"),
              std::u16string::npos);
    EXPECT_EQ(Redraws(), (std::vector<std::string>{"backlog 9 0"}));
    EXPECT_TRUE(game.root.Children().empty());
}

TEST_F(BacklogViewerTest, AtEachSizeTheLongestLinesFitBeforeTheScrollBarEachOnItsOwnRow) {
    // Lines of the widest characters, with the longest names the name dialog allows put in.
    MessageHistory& history = game.session.records.history;
    const std::u16string name(8, u'鷹');
    history.Append(u"【" + name + name + u"】\n" + std::u16string(60, u'鬱'), u"");
    history.Append(std::u16string(100, u'W'), u"");
    for (int32_t percent : kTextSizes) {
        SCOPED_TRACE(percent);
        GetSettings().textSize = percent;
        game.trace.events.clear();
        const int32_t lineHeight = Backlog::FontHeightFor(percent);
        int pixelsPastTheBar = -1;
        int32_t lastRow = -1;
        Run([&](int f, test::FakePlatform& p) {
            for (ssView* v : game.root.Children()) {
                auto* view = dynamic_cast<TextScript::DxMessView2*>(v);
                if (f != 3 || !view) {
                    continue;
                }
                // The last line printed: a line that wrapped would have moved it further down.
                lastRow = view->GetCursor().y;
                // The scroll bar begins at x 688 on the screen.
                const int32_t bar = 688 - int32_t(view->GetX());
                pixelsPastTheBar = 0;
                for (int32_t y = 0; y < view->GetHeight(); ++y) {
                    for (int32_t x = bar; x < view->GetWidth(); ++x) {
                        // A cleared pixel is black and wholly transparent (B, G, R, T).
                        const uint8_t* px = view->GetPixelAddress(x, y);
                        pixelsPastTheBar += (px[0] | px[1] | px[2]) != 0 || px[3] != 255;
                    }
                }
            }
            p.SetKey(key::kEscape, f == 5);
        });
        EXPECT_EQ(pixelsPastTheBar, 0);
        // The newest page: its lines fill the screen's rows, the last one at the bottom row.
        ASSERT_EQ(Redraws().size(), 1u);
        int lines = 0, first = 0;
        ASSERT_EQ(std::sscanf(Redraws()[0].c_str(), "backlog %d %d", &lines, &first), 2);
        const int shown = 600 / lineHeight;
        EXPECT_EQ(first, std::max(0, lines - shown));
        EXPECT_EQ(lastRow, lineHeight * (std::min(lines, shown) - 1));
    }
}

TEST(BacklogLinesTest, ALineOfTheWidestCharactersIsCutToFitTheViewAtEachSize) {
    test::GameFixture game;
    const std::u16string text(60, u'鬱');
    for (int32_t percent : kTextSizes) {
        SCOPED_TRACE(percent);
        TextScript::DxMessView2 view(576, 600);
        view.SetTextFlags(view.GetTextFlags() | DxDraw::text::kAntialias |
                          DxDraw::text::kProportional);
        const int32_t height = Backlog::FontHeightFor(percent);
        view.SetFont(height, 0, GetSettings().fontName.c_str());
        auto measure = [&view](std::u16string_view t) { return view.MeasureText(t); };
        const BacklogLines l =
            BuildBacklogLines({Entry(text)}, BacklogLines::kTextWidth, height, measure);
        ASSERT_GE(l.lines.size(), 3u);
        std::u16string joined;
        for (size_t i = 0; i + 1 < l.lines.size(); ++i) {
            const std::u16string& line = l.lines[i];
            joined += line;
            EXPECT_LE(measure(line), BacklogLines::kTextWidth) << i;
            // Printed by itself, the line stays on its row.
            view.SetCursor(0, 0);
            view.PrintText(line, 0xFFFFFF, 0);
            EXPECT_EQ(view.GetCursor().y, 0) << i;
            // A full line could not have taken one more character.
            if (i + 2 < l.lines.size()) {
                EXPECT_GT(measure(line + u"鬱"), BacklogLines::kTextWidth) << i;
            }
        }
        EXPECT_EQ(joined, text);
    }
}

} // namespace
} // namespace velmor
