// The sample game as the engine reads it: "_start.txt", "iv.txt" and "config.xml" from the
// built "script.saf" beside the engine (or, before the archives are built, from the UTF-8
// sources in sample/), compiled with the game's own compiler. The tests follow the engine's
// naming rules to every picture and sound the scripts and config.xml name, check them against
// the asset list and the archives, play the story through to each ending, and replay each
// scene from its label to its end.
#include "archive/IArchive.h"
#include "dxdraw/PictureLoader.h"
#include "lib/Format.h"
#include "lib/Text.h"
#include "misc/Error.h"
#include "textscript/JumpTables.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptHost.h"
#include "textscript/ScriptRunState.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/VariableStore.h"
#include "xml/XmlNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace velmor {
namespace {

using TextScript::ScriptStateGroup;
using TextScript::ScriptStateNode;

// The sample's source folder, used when the archives are not built and for assets.tsv.
const std::string kSampleDir = std::string(VELMOR_TEST_DATA) + "/../sample";
const std::string kBinDir = VELMOR_BIN_DIR;

// Command kinds of the game's executor that the base class leaves alone.
constexpr uint8_t kGrp = 2, kChr = 3, kChl = 4, kWav = 8, kSel = 10, kVoice = 14, kSfs = 21,
                  kSsl = 26, kEnd = 27, kEnd1 = 28, kEnd2 = 29, kSed = 30;
// Sound effect commands: CollectFromScript treats the A forms as plain effects and the B forms as
// looping ones.
constexpr uint8_t kS1A = 36, kS1B = 37, kS2A = 39, kS2B = 40;

// Reads a whole file; a missing file gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Unlike a plain open, a missing archive file gives null without calling CreateSafArchive, which
// lets GameFiles fall back to the sources.
ComPtr<IArchive> OpenSaf(const char* file) {
    std::string path = kBinDir + "/" + file;
    return std::filesystem::exists(path) ? CreateSafArchive(Utf8ToUtf16(path)) : ComPtr<IArchive>();
}

// The game's files as the engine reads them: Shift-JIS bytes.
class GameFiles {
public:
    GameFiles() : m_script(OpenSaf("script.saf")), m_sound(OpenSaf("sound.saf")) {}
    // True only when both script.saf and sound.saf exist; tests that need pictures or sounds skip
    // otherwise.
    bool Built() const { return m_script && m_sound; }
    IArchive* Script() const { return m_script.Get(); }
    IArchive* Sound() const { return m_sound.Get(); }
    // With script.saf present the text comes from the archive; otherwise the UTF-8 source is read,
    // config.xml from the sample root and scripts from sample/script, and converted to Shift-JIS
    // so both paths give the same bytes.
    std::string Text(std::u16string_view name) const {
        if (m_script) {
            return TextScript::LoadScriptText(m_script.Get(), name);
        }
        std::string file = Utf16ToUtf8(name);
        std::string utf8 = ReadFile(kSampleDir + (file == "config.xml" ? "/" : "/script/") + file);
        // Text that cannot be converted becomes empty, which SetUp then reports as a missing or
        // unparsable file.
        return Utf16ToCp932(Utf8ToUtf16(utf8)).value_or("");
    }

private:
    ComPtr<IArchive> m_script, m_sound;
};

// ---- what the scripts and config.xml name, by the engine's rules -------------------------

// One picture (without extension, script archive) or sound (path, sound archive).
struct Asset {
    std::string archive; // "script" or "sound"
    std::string name;
    // Orders by archive, then name, so assets can be map keys; names are upper-cased before they
    // get here, so case alone never makes two assets.
    bool operator<(const Asset& o) const {
        return std::tie(archive, name) < std::tie(o.archive, o.name);
    }
};

// Every asset with the role the engine gives it, and where it was named.
class NamedAssets {
public:
    // Names are upper-cased ASCII, so "bgm/a.ogg" and "BGM/A.OGG" are one asset. The first role
    // named is kept, except that "se-loop" always replaces it: an effect named by both a plain and
    // a looping command ends as "se-loop" in either order. Every place is kept for reports.
    void Add(const std::string& archive, const std::string& name, const std::string& role,
             const std::string& where) {
        std::string upper;
        for (char c : name) {
            upper += AsciiUpper(c);
        }
        Asset a{archive, upper};
        std::string& r = m_roles[a];
        // An effect that loops anywhere must loop cleanly.
        if (r.empty() || role == "se-loop") {
            r = role;
        }
        m_where.emplace(a, where);
    }
    const std::map<Asset, std::string>& Roles() const { return m_roles; }
    // Gives the first place the asset was named; it is called only for assets taken from Roles.
    std::string Where(const Asset& a) const { return m_where.find(a)->second; }

    // A background or event picture and its difference layers (7 or 9 characters).
    void AddComposed(const std::string& name, const std::string& where) {
        size_t digits = name.size() - 3;
        if (name.size() != 7 && name.size() != 9) {
            ADD_FAILURE() << where << ": picture name '" << name << "' draws nothing";
            return;
        }
        std::string group = name.substr(0, 3);
        Add("script", group + std::string(digits, '0'), "base", where);
        for (size_t k = 0; k < digits; ++k) {
            if (name[3 + k] != '0') {
                std::string diff(digits, '0');
                diff[k] = name[3 + k];
                Add("script", group + diff, "diff", where);
            }
        }
    }

    // A character code L BB EE FF: "H" background, body and face.
    void AddCharacter(const std::string& code, const std::string& where) {
        if (code.size() != 7) {
            ADD_FAILURE() << where << ": character code '" << code << "' is not 7 characters";
            return;
        }
        std::string letter = code.substr(0, 1), b = code.substr(1, 2), e = code.substr(3, 2),
                    f = code.substr(5, 2);
        if (b != "00") {
            Add("script", "H" + b + "0000", "chr-bg", where);
        }
        if (e != "00") {
            Add("script", letter + "00" + e + "00", "chr-body", where);
        }
        if (f != "00") {
            Add("script", letter + "0000" + f, "chr-face", where);
        }
    }

private:
    // One role per asset, but every place it was named.
    std::map<Asset, std::string> m_roles;
    std::multimap<Asset, std::string> m_where;
};

std::string Arg8(const ScriptStateNode& n, size_t i) {
    return Utf16ToUtf8(n.Arg(i));
}

// Walks the compiled nodes in order and turns each command argument into the assets the engine
// would load; lines are reported as Line() - 1, as in every test here.
void CollectFromScript(const ScriptStateGroup& group, NamedAssets& out) {
    for (ScriptStateNode* n = group.First(); n; n = n->Next()) {
        std::string where = "_start.txt(" + std::to_string(n->Line() - 1) + ")";
        std::string arg = Arg8(*n, 0);
        switch (n->Kind()) {
        case kGrp:
            // BLACK and WHITE, in any case, name no picture.
            if (!EqualsIgnoreAsciiCase(arg, "BLACK") && !EqualsIgnoreAsciiCase(arg, "WHITE")) {
                out.AddComposed(arg, where);
            }
            break;
        case kChr:
        case kChl:
            out.AddCharacter(arg, where);
            break;
        case kWav:
            // "00" stops the music or voice and names no file.
            if (arg != "00") {
                out.Add("sound", "bgm/" + arg + ".ogg", "bgm", where);
            }
            break;
        case kVoice:
            if (arg != "00") {
                out.Add("sound", "voice/" + arg + ".ogg", "voice", where);
            }
            break;
        case kS1A:
        case kS2A:
            out.Add("sound", "se/" + arg + ".ogg", "se", where);
            break;
        case kS1B:
        case kS2B:
            out.Add("sound", "se/" + arg + ".ogg", "se-loop", where);
            break;
        default:
            break;
        }
    }
}

// Gives an empty string when the node or the attribute is missing, so atoi on it yields 0.
std::string Attr(const XML::XmlNode* node, std::u16string_view name) {
    const XML::XmlAttribute* a = node ? node->FindAttribute(name) : nullptr;
    return a ? Utf16ToUtf8(a->second) : std::string();
}

// Only the first text child counts; an element without one gives an empty string.
std::string TextOf(const XML::XmlNode* node) {
    for (const auto& child : node->children) {
        if (child->kind == XML::XmlNode::kText) {
            return Utf16ToUtf8(child->text);
        }
    }
    return {};
}

// The pages of `cgalbum` or `sceneplay` with their `cg` elements.
std::vector<std::vector<XML::XmlNode*>> Pages(const XML::XmlNode* screen) {
    std::vector<std::vector<XML::XmlNode*>> pages;
    for (XML::XmlNode* page : screen->FindChildren(u"page")) {
        pages.push_back(page->FindChildren(u"cg"));
    }
    return pages;
}

// The system element is used without a check. The backlog face is always named, credits follow the
// credit count (0 when absent), and each album screen names one picture per page plus its
// thumbnail atlas.
void CollectFromConfig(const XML::XmlNode& root, NamedAssets& out) {
    const XML::XmlNode* system = root.FindChild(u"system");
    for (XML::XmlNode* bgm : system->FindChildren(u"bgm")) {
        out.Add("sound", "bgm/" + Attr(bgm, u"name") + ".ogg", "bgm", "config.xml bgm");
    }
    out.Add("script", "title/backlogface", "backlog-face", "config.xml backlog");
    int credits = std::atoi(Attr(system->FindChild(u"ending"), u"credit").c_str());
    for (int i = 1; i <= credits; ++i) {
        out.Add("script", Format8("ed%02d", i), "credit", "config.xml ending");
    }
    struct Screen {
        const char16_t* element;
        const char* prefix;
        const char* role;
    };
    for (Screen s :
         {Screen{u"cgalbum", "title/cg_", "cg"}, Screen{u"sceneplay", "title/s_", "scene"}}) {
        const XML::XmlNode* screen = root.FindChild(s.element);
        auto pages = Pages(screen);
        // Pages count from 1, matching names such as title/cg_p1.
        for (size_t p = 1; p <= pages.size(); ++p) {
            out.Add("script", s.prefix + ("p" + std::to_string(p)), std::string(s.role) + "-page",
                    "config.xml");
        }
        out.Add("script", s.prefix + std::string("thumb1"), std::string(s.role) + "-thumb",
                "config.xml");
        // Only the CG album names pictures in its cg elements; the replay's cg elements name
        // labels through their flag.
        if (std::string(s.role) != "cg") {
            continue;
        }
        for (const auto& page : pages) {
            for (XML::XmlNode* cg : page) {
                // A cg element's text is a comma-separated list of composed picture names, each
                // expanded into its base and layers.
                std::stringstream names(TextOf(cg));
                for (std::string name; std::getline(names, name, ',');) {
                    out.AddComposed(name, "config.xml cg " + Attr(cg, u"flag"));
                }
            }
        }
    }
}

// The labels where the replayed scenes begin.
std::vector<std::u16string> SceneFlags(const XML::XmlNode& root) {
    std::vector<std::u16string> flags;
    for (const auto& page : Pages(root.FindChild(u"sceneplay"))) {
        for (XML::XmlNode* cg : page) {
            flags.push_back(Utf8ToUtf16(Attr(cg, u"flag")));
        }
    }
    return flags;
}

// The lines of a message.
std::vector<std::u16string_view> Lines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    size_t from = 0;
    for (size_t end = text.find(u'\n'); end != text.npos; end = text.find(u'\n', from)) {
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    lines.push_back(text.substr(from));
    return lines;
}

// ---- the game, compiled ---------------------------------------------------------------

class SampleScripts : public ::testing::Test {
protected:
    // Each test starts with the texts read, config.xml parsed, and iv.txt with _start.txt compiled
    // into m_group; any failure stops the test.
    void SetUp() override {
        m_iv = m_files.Text(u"iv.txt");
        m_script = m_files.Text(u"_start.txt");
        ASSERT_FALSE(m_iv.empty());
        ASSERT_FALSE(m_script.empty());
        std::string config = m_files.Text(u"config.xml");
        m_config = XML::ParseXml(config.data(), config.size(), true);
        ASSERT_TRUE(m_config) << "config.xml does not parse";
        ASSERT_NO_THROW(TextScript::CompileScriptTexts(m_group, m_iv, u"_start.txt", m_script));
    }
    // The run state and the live variables are process-wide, so they are reset after each test to
    // keep one test's flags and modes out of the next.
    void TearDown() override {
        TextScript::RunState() = TextScript::ScriptRunState();
        TextScript::ClearVariables(TextScript::LiveVariables());
    }

    // The script is collected before config.xml, which decides the first-named role and place
    // where both name an asset.
    NamedAssets Named() {
        NamedAssets named;
        CollectFromScript(m_group, named);
        CollectFromConfig(*m_config, named);
        return named;
    }
    const XML::XmlNode* System() const { return m_config->FindChild(u"system"); }

    GameFiles m_files;
    std::string m_iv, m_script;
    XML::XmlTree m_config;
    ScriptStateGroup m_group;
};

TEST_F(SampleScripts, ConfigHoldsEverythingTheStartUpAndTheScreensRead) {
    const XML::XmlNode* system = System();
    ASSERT_NE(system, nullptr);
    const XML::XmlNode* name = system->FindChild(u"name");
    EXPECT_FALSE(Attr(name, u"first").empty());
    EXPECT_FALSE(Attr(name, u"last").empty());
    int x = -1, y = -1;
    // The menu attribute must hold two integers, "x,y".
    EXPECT_EQ(std::sscanf(Attr(system->FindChild(u"title"), u"menu").c_str(), "%d,%d", &x, &y), 2);
    // Six items of 248 x 40, one every 48 pixels, all on the screen.
    EXPECT_TRUE(x >= 0 && x + 248 <= 800 && y >= 0 && y + 5 * 48 + 40 <= 600) << x << "," << y;
    EXPECT_GT(std::atoi(Attr(system->FindChild(u"ending"), u"credit").c_str()), 0);
    std::set<std::string> modes;
    for (XML::XmlNode* bgm : system->FindChildren(u"bgm")) {
        modes.insert(Attr(bgm, u"mode"));
    }
    // The bgm modes must be exactly these two, each present.
    EXPECT_EQ(modes, (std::set<std::string>{"title", "cgmode"}));
    for (const char16_t* table : {u"chr", u"chl"}) {
        const XML::XmlNode* t = system->FindChild(table);
        ASSERT_NE(t, nullptr);
        for (XML::XmlNode* pos : t->FindChildren(u"pos")) {
            EXPECT_FALSE(Attr(pos, u"name").empty());
            EXPECT_FALSE(Attr(pos, u"x").empty());
        }
    }
    ASSERT_NE(system->FindChild(u"backlog"), nullptr);
    for (const char16_t* screen : {u"cgalbum", u"sceneplay"}) {
        const XML::XmlNode* s = m_config->FindChild(screen);
        ASSERT_NE(s, nullptr);
        // Each album screen needs at least two pages, and no page may be empty.
        EXPECT_GE(Pages(s).size(), 2u) << Utf16ToUtf8(screen);
        for (const auto& page : Pages(s)) {
            EXPECT_FALSE(page.empty());
        }
    }
}

TEST_F(SampleScripts, EveryLabelTheGameJumpsToFollowsAPageBreak) {
    // Collects every label something can jump to, each with where it was named: jump, random jump
    // and choice items take argument 0, compare jumps argument 2, and the rest come from iv.txt's
    // tables, the title's skip and the replay's flags.
    std::vector<std::pair<std::string, std::string>> labels; // label, where it is named
    for (ScriptStateNode* n = m_group.First(); n; n = n->Next()) {
        std::string where = "_start.txt(" + std::to_string(n->Line() - 1) + ")";
        switch (n->Kind()) {
        case TextScript::kind::kJump:
        case TextScript::kind::kRandomJump:
        case kSel:
            labels.emplace_back(Arg8(*n, 0), where);
            break;
        case TextScript::kind::kCompareJump:
            labels.emplace_back(Arg8(*n, 2), where);
            break;
        default:
            break;
        }
    }
    for (const auto& entry : m_group.Jumps()) {
        if (!entry.label.empty()) {
            labels.emplace_back(Utf16ToUtf8(entry.label), "iv.txt jump table");
        }
    }
    for (const auto& block : m_group.Judges()) {
        labels.emplace_back(Utf16ToUtf8(block.label), "iv.txt #" + std::to_string(block.number));
    }
    labels.emplace_back("PRSK", "the title's prologue skip");
    for (const std::u16string& flag : SceneFlags(*m_config)) {
        labels.emplace_back(Utf16ToUtf8(flag), "config.xml sceneplay");
    }
    for (const auto& [label, where] : labels) {
        ScriptStateNode* target = nullptr;
        // A throw is reported with where it came from, and the loop goes on; target then stays
        // null, so the next check fails too.
        EXPECT_NO_THROW(target = TextScript::FindLabel(m_group, Utf8ToUtf16(label))) << where;
        EXPECT_NE(target, nullptr) << where << ": no label " << label;
    }
}

TEST_F(SampleScripts, EveryNamedAssetIsListedWithItsKind) {
    // The asset list's kinds, as roles of the engine's naming rules.
    const std::map<std::string, std::string> roleOfKind = {
        {"background", "base"}, {"event", "base"}, {"bgm-loop", "bgm"}};
    // Each listed asset with its role: kinds mapped by roleOfKind take that role, and any other
    // kind, such as "voice", must equal the role the naming rules give directly.
    std::map<Asset, std::string> listed;
    std::istringstream lines(ReadFile(kSampleDir + "/assets.tsv"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#' || line.starts_with("ARCHIVE\t")) {
            continue; // blank lines, comments and a heading
        }
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) {
            f.push_back(cell);
        }
        // ASSERT here stops the whole test at the first malformed line.
        ASSERT_EQ(f.size(), 6u) << line;
        auto role = roleOfKind.find(f[2]);
        std::string upper;
        for (char c : f[1]) {
            upper += AsciiUpper(c);
        }
        // emplace reports false for a name already listed in the same archive, case ignored.
        EXPECT_TRUE(
            listed.emplace(Asset{f[0], upper}, role == roleOfKind.end() ? f[2] : role->second)
                .second)
            << "listed twice: " << f[1];
    }
    NamedAssets named = Named();
    // The two loops check both directions: everything named is listed with the right role, and
    // everything listed is named.
    for (const auto& [asset, role] : named.Roles()) {
        auto it = listed.find(asset);
        if (it == listed.end()) {
            ADD_FAILURE() << named.Where(asset) << ": " << asset.archive << " " << asset.name
                          << " (" << role << ") is not in assets.tsv";
        } else {
            EXPECT_EQ(it->second, role) << asset.name << " named at " << named.Where(asset);
        }
    }
    for (const auto& [asset, kind] : listed) {
        EXPECT_TRUE(named.Roles().count(asset)) << asset.name << " is listed but never named";
    }
}

TEST_F(SampleScripts, EveryNamedPictureAndSoundIsInTheArchives) {
    // The sources alone hold no pictures or sounds, so without built archives there is nothing to
    // look in.
    if (!m_files.Built()) {
        GTEST_SKIP() << "script.saf and sound.saf are not built in " << kBinDir;
    }
    NamedAssets named = Named();
    for (const auto& [asset, role] : named.Roles()) {
        std::u16string name = Utf8ToUtf16(asset.name);
        bool found = false;
        if (asset.archive == "sound") {
            found = m_files.Sound()->Exists(name);
        } else {
            for (const char16_t* ext : {u".jpg", u".tif", u".png", u".bmp"}) {
                // Tries the four extensions in the same order as the engine's loader and keeps
                // true once one is found.
                found = found || m_files.Script()->Exists(name + ext);
            }
        }
        EXPECT_TRUE(found) << asset.archive << " " << asset.name << " (" << role << ")";
    }
}

// The width and height of a picture of the script archive.
std::pair<int, int> PictureSize(IArchive* archive, const std::string& name) {
    ComPtr<DxDraw::DxSurface32> s = DxDraw::LoadPicture(archive, Utf8ToUtf16(name), 1);
    if (!s) {
        return {0, 0};
    }
    return {s->GetWidth(), std::abs(s->GetHeight())};
}

struct Rect {
    int left, top, right, bottom;
};

// Right and bottom are exclusive edges, so a cell may end exactly at the width or height.
bool Inside(Rect r, std::pair<int, int> size) {
    return r.left >= 0 && r.top >= 0 && r.right <= size.first && r.bottom <= size.second;
}

// The album's and the replay's buttons and thumbnails, cut from their pictures as the
// screens cut them.
void CheckScreenCells(IArchive* archive, const XML::XmlNode* screen, const std::string& prefix) {
    int w = 140, h = 105, a = 0, b = 0;
    std::sscanf(Attr(screen, u"width").c_str(), "%d", &w);
    std::sscanf(Attr(screen, u"height").c_str(), "%d", &h);
    std::sscanf(Attr(screen, u"thumbsize").c_str(), "%d,%d", &a, &b);
    auto pages = Pages(screen);
    for (size_t p = 1; p <= pages.size(); ++p) {
        std::string page = prefix + "p" + std::to_string(p);
        auto size = PictureSize(archive, page);
        for (const char16_t* button : {u"exit", u"prev", u"next"}) {
            int x, y, bw, bh, nx, ny, hx, hy;
            // The ASSERT returns only from this helper, leaving the rest of the screen unchecked.
            ASSERT_EQ(std::sscanf(Attr(screen, button).c_str(), "%d,%d,%d,%d,%d,%d,%d,%d", &x, &y,
                                  &bw, &bh, &nx, &ny, &hx, &hy),
                      8);
            EXPECT_TRUE(Inside({x, y, x + bw, y + bh}, {800, 600})) << Utf16ToUtf8(button);
            EXPECT_TRUE(Inside({nx, ny, nx + bw, ny + bh}, size)) << page << Utf16ToUtf8(button);
            EXPECT_TRUE(Inside({hx, hy, hx + bw, hy + bh}, size)) << page << Utf16ToUtf8(button);
        }
        for (XML::XmlNode* cg : pages[p - 1]) {
            int x = -1, y = -1;
            // Each thumbnail's pos, with the cell size, must stay on the screen.
            std::sscanf(Attr(cg, u"pos").c_str(), "%d,%d", &x, &y);
            EXPECT_TRUE(Inside({x, y, x + w, y + h}, {800, 600}))
                << page << " " << Attr(cg, u"flag");
        }
    }
    // One row per thumbnail, then the locked row.
    size_t thumbs = 0;
    for (const auto& page : pages) {
        thumbs += page.size();
    }
    auto atlas = PictureSize(archive, prefix + "thumb1");
    // With 6 thumbnails and a row height b of 105 the locked row starts at 630, so the atlas must
    // be at least 735 tall and at least a + w wide.
    int last = static_cast<int>(thumbs) * b;
    EXPECT_TRUE(Inside({0, last, w, last + h}, atlas)) << prefix << "thumb1";
    EXPECT_TRUE(Inside({a, last, a + w, last + h}, atlas)) << prefix << "thumb1";
}

// The x of a character letter in a position table, as the start-up reads the table: the
// first entry whose letter (upper-cased) matches, or "*".
int PositionOf(const XML::XmlNode* table, char16_t letter) {
    for (XML::XmlNode* pos : table->FindChildren(u"pos")) {
        std::u16string name = Utf8ToUtf16(Attr(pos, u"name"));
        if (!name.empty() && (name[0] == u'*' || AsciiUpper(name[0]) == letter)) {
            return std::atoi(Attr(pos, u"x").c_str());
        }
    }
    return 0;
}

TEST_F(SampleScripts, ConfigCellsLieInsideTheirPictures) {
    if (!m_files.Built()) {
        GTEST_SKIP() << "script.saf is not built in " << kBinDir;
    }
    CheckScreenCells(m_files.Script(), m_config->FindChild(u"cgalbum"), "title/cg_");
    CheckScreenCells(m_files.Script(), m_config->FindChild(u"sceneplay"), "title/s_");
    // Face numbers start at 0, so the largest number plus one is the count: numbers 0 to 3 need a
    // strip 192 wide and 48 tall.
    int faces = 0;
    for (XML::XmlNode* face : System()->FindChild(u"backlog")->FindChildren(u"face")) {
        faces = std::max(faces, std::atoi(Attr(face, u"number").c_str()) + 1);
    }
    EXPECT_TRUE(Inside({0, 0, 48 * faces, 48}, PictureSize(m_files.Script(), "title/backlogface")));
    // Character bodies and faces stay on the screen at their table's place.
    std::map<std::string, std::pair<int, int>> sizes;
    for (ScriptStateNode* n = m_group.First(); n; n = n->Next()) {
        // Only chr and chl commands with a 7-character code place a body and a face.
        if ((n->Kind() != kChr && n->Kind() != kChl) || n->Arg(0).size() != 7) {
            continue;
        }
        std::string code = Arg8(*n, 0);
        int x = PositionOf(System()->FindChild(n->Kind() == kChr ? u"chr" : u"chl"), n->Arg(0)[0]);
        // The body and face layers of the code, as AddCharacter names them; the background layer
        // is not placed here.
        for (std::string layer : {code.substr(0, 1) + "00" + code.substr(3, 2) + "00",
                                  code.substr(0, 1) + "0000" + code.substr(5, 2)}) {
            // "A000003" has no body, so its body name "A000000" is skipped.
            if (layer.substr(1) == "000000") {
                continue; // "00": no layer
            }
            // Each layer picture is loaded once, however often it appears.
            if (!sizes.count(layer)) {
                sizes[layer] = PictureSize(m_files.Script(), layer);
            }
            auto [w, h] = sizes[layer];
            EXPECT_TRUE(Inside({x, 0, x + w, h}, {800, 600})) << layer << " at x " << x;
        }
    }
}

// ---- the message window -------------------------------------------------------------

// Display width in half-width units: ASCII and half-width katakana 1, the rest 2.
int DisplayWidth(std::u16string_view text) {
    int w = 0;
    for (char16_t c : text) {
        w += (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) ? 1 : 2;
    }
    return w;
}

// "#1" becomes the first name and "#2" the last; any other "#", including one at the very end,
// stays. The scan resumes after the inserted text, so a name containing '#' is not expanded again;
// with first "Aki", "#1だ" becomes "Akiだ".
std::u16string WithNames(std::u16string text, const std::u16string& first,
                         const std::u16string& last) {
    for (size_t at = 0;
         (at = text.find(u'#', at)) != std::u16string::npos && at + 1 < text.size();) {
        const std::u16string* name = text[at + 1] == u'1'   ? &first
                                     : text[at + 1] == u'2' ? &last
                                                            : nullptr;
        text.replace(at, name ? 2 : 1, name ? *name : std::u16string(u"#"));
        at += name ? name->size() : 1;
    }
    return text;
}

// The message window's text view is 768 x 140: four lines of 24 full-width characters at
// size 32. Every message clears the view without waiting, so a page shows one message; a
// text without a speaker line starts on the second line.
TEST_F(SampleScripts, EveryPageShowsOneMessageThatFitsTheWindow) {
    const XML::XmlNode* name = System()->FindChild(u"name");
    std::u16string first = Utf8ToUtf16(Attr(name, u"first")),
                   last = Utf8ToUtf16(Attr(name, u"last"));
    // Reset at each page break, so a second message before the next break fails.
    int messagesOnPage = 0;
    for (ScriptStateNode* n = m_group.First(); n; n = n->Next()) {
        std::string where = "_start.txt(" + std::to_string(n->Line() - 1) + ")";
        if (n->Kind() == TextScript::kind::kPageBreak) {
            messagesOnPage = 0;
        } else if (n->Kind() == kSel) {
            // A choice's text, in half-width units of 16 pixels, must fit 720 pixels, i.e. at most
            // 45 units.
            EXPECT_LE(DisplayWidth(n->Arg(1)) * 16, 720) << where;
        } else if (n->Kind() == TextScript::kind::kMessage) {
            EXPECT_EQ(++messagesOnPage, 1) << where << ": a second message on one page";
            std::u16string text = WithNames(std::u16string(n->Arg(0)), first, last);
            std::vector<std::u16string_view> lines = Lines(text);
            for (std::u16string_view line : lines) {
                // 48 half-width units are the 24 full-width characters of a line.
                EXPECT_LE(DisplayWidth(line), 48) << where;
            }
            // Text beginning with a speaker bracket has its own first line; other text takes one
            // more, so four lines of narration make 5 and fail.
            EXPECT_LE(lines.size() + (text.starts_with(u"【") ? 0 : 1), 4u) << where;
        }
    }
}

// ---- playing the story -------------------------------------------------------------

// Plays the base executor, choosing in-text items and route buttons from a list of
// indices (then the first item), and stopping at an ending or at a replayed scene's end.
class PlayerGroup : public ScriptStateGroup {
public:
    // Makes compiling into this group create PlayerNode objects, which play the engine's own
    // commands.
    TextScript::NodePtr CreateNode() override;

    std::vector<int> picks;
    size_t nextPick = 0;
    // The kind of the ending command that stopped the run, 0 if none.
    uint8_t ending = 0;
    // Set when the replay reached its scene end.
    bool sceneEnded = false;
    std::vector<std::string> choicesSeen; // in replay, what should not be there

    // Takes the next listed index, or 0 once the list is used up; an index of count or more fails
    // the expectation and also falls back to 0.
    int Pick(int count) {
        int i = nextPick < picks.size() ? picks[nextPick++] : 0;
        EXPECT_LT(i, count);
        return i < count ? i : 0;
    }
};

// The route buttons of the selection screen: A 1, B 2, C 3, D 4, AB 5, CD 6.
std::vector<int> RouteButtons() {
    // A nonzero value of the named variable counts as set.
    auto flag = [](const char16_t* name) { return TextScript::EvaluateOperand(name, 0) != 0; };
    std::vector<int> buttons;
    if (flag(u"A010") || flag(u"B010")) {
        buttons.push_back(5);
    } else {
        buttons.insert(buttons.end(), {1, 2});
    }
    if (flag(u"C010") || flag(u"D010")) {
        buttons.push_back(6);
    } else {
        buttons.insert(buttons.end(), {3, 4});
    }
    return buttons;
}

class PlayerNode : public ScriptStateNode {
public:
    using ScriptStateNode::ScriptStateNode;
    // Handles choices, the route screen, endings and the scene end itself, and gives every other
    // command to the base executor.
    ScriptStateNode* Execute() override {
        auto& g = static_cast<PlayerGroup&>(*Group());
        bool replay = TextScript::RunState().replayMode;
        switch (Kind()) {
        case kSel: {
            int count = 0;
            // A choice's items are adjacent Sel nodes, so the run from this node gives their
            // count; the first item handles the whole choice and jumps away, so the others never
            // execute.
            for (ScriptStateNode* n = this; n && n->Kind() == kSel; n = n->Next()) {
                ++count;
            }
            const ScriptStateNode* item = this;
            // Picking 2 of 3 steps twice to the third item, whose argument 0 is its label.
            for (int i = g.Pick(count); i > 0; --i) {
                item = item->Next();
            }
            return Chosen(g, item->Arg(0));
        }
        case kSsl: {
            // In a replay the route screen counts as a choice and stops the run.
            if (replay) {
                return Chosen(g, u"");
            }
            std::vector<int> buttons = RouteButtons();
            // With buttons {5, 3, 4} and pick 1, the judge runs for button 3.
            return TextScript::Judge(g, buttons[g.Pick(static_cast<int>(buttons.size()))]);
        }
        case kEnd:
        case kEnd1:
        case kEnd2:
            // Returning null stops Run; in a replay an ending is also recorded as a fault.
            g.ending = Kind();
            if (replay) {
                g.choicesSeen.push_back("ending");
            }
            return nullptr;
        // The scene end stops only a replay; in a full play the story goes on past it.
        case kSed:
            if (replay) {
                g.sceneEnded = true;
                return nullptr;
            }
            return Next();
        default:
            return ScriptStateNode::Execute();
        }
    }

private:
    // A choice: in a replayed scene it is a fault and ends the run.
    ScriptStateNode* Chosen(PlayerGroup& g, std::u16string_view label) {
        if (TextScript::RunState().replayMode) {
            g.choicesSeen.push_back("choice at line " + std::to_string(Line() - 1));
            return nullptr;
        }
        // A label that cannot be found fails the expectation and stops the run with null.
        ScriptStateNode* target = TextScript::FindLabel(g, label);
        EXPECT_NE(target, nullptr) << Utf16ToUtf8(label);
        return target;
    }
};

TextScript::NodePtr PlayerGroup::CreateNode() {
    return MakeNode<PlayerNode>();
}

// Compiles a second copy of the story into m_player so its nodes are PlayerNodes, and makes it the
// current group of the process-wide run state that TearDown resets.
class SamplePlaythrough : public SampleScripts {
protected:
    void SetUp() override {
        SampleScripts::SetUp();
        ASSERT_NO_THROW(TextScript::CompileScriptTexts(m_player, m_iv, u"_start.txt", m_script));
        TextScript::RunState().currentGroup = &m_player;
    }
    // Gives -2 for a missing label, distinct from the -1 used to start a play from the beginning.
    int32_t PageOf(const char16_t* label) {
        ScriptStateNode* page = TextScript::FindLabel(m_player, label);
        return page ? page->Page() : -2;
    }
    PlayerGroup m_player;
};

struct Playthrough {
    const char* what;
    bool skipPrologue;
    std::vector<int> picks; // in-text items and route buttons, in the order they come
    uint8_t ending;
    // The value REPR must hold after the play.
    int32_t repr;
};

TEST_F(SamplePlaythrough, EveryEndingIsReachedWithoutRuntimeErrors) {
    const Playthrough plays[] = {
        // hand, together, music room and listen, then the library album: the true end
        {"warm", false, {0, 0, 0, 0, 0, 0, 0}, kEnd, 1},
        // old building and its brave answer, then the music room, waiting: the true end
        {"brave", false, {0, 0, 0, 3, 0, 0, 1}, kEnd, 1},
        // hand, the grandmother's story, library left alone, then the rooftop: normal end
        {"gentle", false, {0, 0, 1, 1, 1, 1}, kEnd2, 1},
        // bag, teacher, old building teased, then the rooftop: the quiet end
        {"cold", false, {0, 1, 2, 3, 1, 2}, kEnd1, 1},
        // from "PRSK": the prologue's variables are unset, and "REPR" stays 0
        {"skipped", true, {0, 2, 0, 1}, kEnd2, 0},
    };
    for (const Playthrough& play : plays) {
        SCOPED_TRACE(play.what);
        // Variables are cleared before each play so flags set by the previous one cannot change
        // the route buttons.
        TextScript::ClearVariables(TextScript::LiveVariables());
        m_player.picks = play.picks;
        m_player.nextPick = 0;
        m_player.ending = 0;
        // A skipped prologue starts at the page of the PRSK label, otherwise -1.
        EXPECT_NO_THROW(m_player.Run(play.skipPrologue ? PageOf(u"PRSK") : -1));
        EXPECT_EQ(static_cast<int>(m_player.ending), static_cast<int>(play.ending));
        // A play that ends early or makes fewer choices than listed leaves picks unused and fails
        // here.
        EXPECT_EQ(m_player.nextPick, play.picks.size()) << "choices left over";
        EXPECT_EQ(TextScript::EvaluateOperand(u"REPR", 0), play.repr);
    }
}

// The replay starts at the scene's label, unlocks it with ".SFS" and ends at ".SED" with
// no choice or ending on the way.
TEST_F(SamplePlaythrough, EveryReplayedSceneRunsFromItsLabelToItsEnd) {
    // Replay mode stays on for the whole test; TearDown resets it.
    TextScript::RunState().replayMode = true;
    for (const std::u16string& flag : SceneFlags(*m_config)) {
        SCOPED_TRACE(Utf16ToUtf8(flag));
        ScriptStateNode* page = TextScript::FindLabel(m_player, flag);
        ASSERT_NE(page, nullptr);
        // The scene's unlock command is expected two nodes after its label.
        ScriptStateNode* sfs = page->Next()->Next();
        ASSERT_NE(sfs, nullptr);
        EXPECT_EQ(sfs->Kind(), kSfs);
        EXPECT_TRUE(EqualsIgnoreAsciiCase(sfs->Arg(0), flag));
        m_player.sceneEnded = false;
        m_player.choicesSeen.clear();
        // The run passes only if it reaches the scene end in replay mode and records no choice or
        // ending on the way.
        EXPECT_NO_THROW(m_player.Run(page->Page()));
        EXPECT_TRUE(m_player.sceneEnded);
        // The message is built only when the check fails, so front() is used only on a non-empty
        // list.
        EXPECT_TRUE(m_player.choicesSeen.empty()) << m_player.choicesSeen.front();
    }
}

// The story keeps every command and form that the engine's screens and the end-to-end
// replays rely on.
TEST_F(SampleScripts, StoryUsesEveryCommand) {
    std::set<std::string> seen;
    for (ScriptStateNode* n = m_group.First(); n; n = n->Next()) {
        uint8_t k = n->Kind();
        seen.insert("kind " + std::to_string(k));
        std::u16string_view a = n->Arg(0);
        // Kinds of the neighbours, 0 at either end of the story.
        uint8_t prev = n->Prev() ? n->Prev()->Kind() : 0, next = n->Next() ? n->Next()->Kind() : 0;
        // A choice is counted once, at its first item: three adjacent Sel nodes give "choice of
        // 3".
        if (k == kSel && prev != kSel) {
            int count = 0;
            for (ScriptStateNode* m = n; m && m->Kind() == kSel; m = m->Next()) {
                ++count;
            }
            seen.insert("choice of " + std::to_string(count));
        }
        if (k == kGrp && (a.size() == 7 || a.size() == 9)) {
            // The 7- or 9-character picture has a layer when any digit after the group is nonzero.
            bool diff = a.substr(3).find_first_not_of(u'0') != a.npos;
            seen.insert("grp " + std::to_string(a.size()) + (diff ? " with a layer" : ""));
        }
        if (k == kVoice) {
            // A voice next to a message is paired with it; "00" stops the voice instead.
            bool paired = prev == TextScript::kind::kMessage || next == TextScript::kind::kMessage;
            seen.insert(a == u"00" ? "voice stop" : paired ? "voice paired" : "voice alone");
        }
        if (k == kWav && a == u"00") {
            seen.insert("music stop");
        }
        if (k == TextScript::kind::kMessage) {
            seen.insert(a.starts_with(u"【") ? "speaker" : "narration");
            for (const char16_t* marker : {u"#1", u"#2"}) {
                if (a.find(marker) != a.npos) {
                    seen.insert(Utf16ToUtf8(marker));
                }
            }
        }
    }
    std::vector<std::string> wanted = {"choice of 1",
                                       "choice of 2",
                                       "choice of 3",
                                       "grp 7",
                                       "grp 7 with a layer",
                                       "grp 9 with a layer",
                                       "voice paired",
                                       "voice alone",
                                       "voice stop",
                                       "music stop",
                                       "speaker",
                                       "narration",
                                       "#1",
                                       "#2"};
    // Each kind listed here must occur at least once; kinds not listed are not required.
    for (int k : {1,  2,  3,  4,  5,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                  22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 34, 35, 36, 37, 38, 39, 40, 41}) {
        wanted.push_back("kind " + std::to_string(k));
    }
    for (const std::string& w : wanted) {
        EXPECT_TRUE(seen.count(w)) << w;
    }
}

} // namespace
} // namespace velmor
