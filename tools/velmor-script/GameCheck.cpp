// The whole-game part of `velmor-script check`: every picture, cell, sound and label that the
// scripts and "config.xml" name, looked up the way the engine looks it up (the same archives,
// the same picture loader, the same Ogg decoder, the same readers of "config.xml"), so that
// what passes here is what the engine finds.
#include "GameCheck.h"

#include "archive/ArchiveLoad.h"
#include "archive/SafIndex.h"
#include "dxdraw/PictureLoader.h"
#include "lib/Format.h"
#include "lib/Text.h"
#include "script/core/ConfigFile.h"
#include "script/core/PictureNames.h"
#include "script/core/SystemConfig.h"
#include "script/core/SystemImage.h"
#include "script/dialogs/SoundSettingsDialog.h"
#include "script/screens/BrandLogo.h"
#include "script/screens/CgAlbum.h"
#include "script/screens/Manual.h"
#include "script/screens/SceneReplayLayout.h"
#include "script/screens/TitleScreen.h"
#include "script/story/Backlog.h"
#include "script/story/CommandKinds.h"
#include "script/story/RouteSelection.h"
#include "script/story/SystemImageCells.h"
#include "sound/CStreamControl_Ogg.h"
#include "sound/RiffWave.h"
#include "sound/Sound.h"
#include "textscript/ScriptCompiler.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velmor::tool {

namespace {

// The name under which every problem found in "config.xml" is reported.
const std::u16string kConfigFile = u"config.xml";
// A sound name equal to this is passed over by CheckSound rather than looked up as a file.
constexpr std::u16string_view kStopSound = u"00";
// A message names a speaker only when its first argument begins with this bracket and contains the
// closing one.
constexpr char16_t kSpeakerOpen = u'【';
constexpr char16_t kSpeakerClose = u'】';

// Archive paths are matched without regard to ASCII case; so are the names kept here.
std::u16string Upper(std::u16string_view text) {
    // Every cache key goes through this, so "bgm/t01.ogg" and "BGM/T01.OGG" share one entry and
    // are looked up once.
    std::u16string upper(text);
    for (char16_t& c : upper) {
        c = AsciiUpper(c);
    }
    return upper;
}

std::string RectText(const RECT& r) {
    // A cell {0,0,64,32} prints as "(0,0)-(64,32)".
    return Format8("(%d,%d)-(%d,%d)", int(r.left), int(r.top), int(r.right), int(r.bottom));
}

// The speaker a message names on its first line ("【燈子】"); empty when it names none.
std::u16string SpeakerOf(const TextScript::ScriptStateNode* message) {
    // A null node (the neighbour of the first or last command) and any command other than a
    // message name no speaker.
    if (!message || message->Kind() != TextScript::kind::kMessage) {
        return {};
    }
    const std::u16string_view text = message->Arg(0);
    const size_t close = text.find(kSpeakerClose);
    // The name is what lies between the opening bracket at position 0 and the first closing
    // bracket; "【】" gives an empty name, the same as naming none.
    if (text.empty() || text[0] != kSpeakerOpen || close == std::u16string_view::npos) {
        return {};
    }
    return std::u16string(text.substr(1, close - 1));
}

} // namespace

// Where things stand in "config.xml": the line of an element's start tag, found in the
// text as written (the parsed tree keeps no lines). Comments are passed over.
class ConfigLines {
public:
    // Only a view is kept: the text must outlive this object, which CheckConfig ensures by holding
    // its string for all the config checks.
    explicit ConfigLines(std::string_view text) : m_text(text) {}
    // The offset of the `nth` (from 0) start tag `<name` at or after `from`; npos if none.
    size_t Find(std::string_view name, size_t from = 0, size_t nth = 0) const {
        const std::string open = "<" + std::string(name);
        for (size_t at = m_text.find(open, from); at != std::string_view::npos;
             at = m_text.find(open, at + 1)) {
            const size_t end = at + open.size();
            // Only a whole name counts: the character after `<name` must end it, so Find("page")
            // passes over "<pages"; a match that ends exactly at the end of the text is not taken.
            const bool whole = end < m_text.size() &&
                               (m_text[end] == ' ' || m_text[end] == '>' || m_text[end] == '/' ||
                                m_text[end] == '\n' || m_text[end] == '\r' || m_text[end] == '\t');
            // `nth` counts down only for tags that pass both tests, so nth 2 returns the third
            // real start tag at or after `from`, and tags inside comments are not counted.
            if (whole && !InComment(at) && nth-- == 0) {
                return at;
            }
        }
        return std::string_view::npos;
    }
    // The line (from 1) of an offset; 0 for npos.
    int32_t Line(size_t offset) const {
        if (offset == std::string_view::npos) {
            return 0;
        }
        // Counts the line breaks before the offset: an offset on the third line has two before it,
        // which gives 3.
        return int32_t(1 +
                       std::count(m_text.begin(), m_text.begin() + std::ptrdiff_t(offset), '\n'));
    }
    // An absent tag gives 0, which Report prints without a line.
    int32_t LineOf(std::string_view name, size_t from = 0, size_t nth = 0) const {
        return Line(Find(name, from, nth));
    }

private:
    bool InComment(size_t at) const {
        // A tag lies in a comment when the nearest "<!--" at or before it has its "-->" only after
        // the tag; an earlier comment that is already closed leaves the tag counted.
        const size_t open = m_text.rfind("<!--", at);
        return open != std::string_view::npos && m_text.find("-->", open) > at;
    }
    std::string_view m_text;
};

// Both are held by reference, so the archives and the compiled script group must outlive the
// checker.
GameChecker::GameChecker(const GameArchives& game, TextScript::ScriptStateGroup& group)
    : m_game(game), m_group(group) {}

void GameChecker::Report(std::u16string_view file, int32_t line, const std::string& message) {
    // A line of 0 stands for the file as a whole.
    if (line > 0) {
        std::printf("%s(%d): %s\n", Utf16ToUtf8(file).c_str(), line, message.c_str());
    } else {
        std::printf("%s: %s\n", Utf16ToUtf8(file).c_str(), message.c_str());
    }
    // Each printed problem is counted; the total is what Run returns.
    ++m_problems;
}

const GameChecker::Picture& GameChecker::PictureOf(IArchive* archive, std::u16string_view name) {
    // The system and script archives are cached apart because the same name may be a different
    // file in each; any archive other than the system one is keyed as "script:".
    const std::u16string key =
        (archive == m_game.system.Get() ? u"system:" : u"script:") + Upper(name);
    auto found = m_pictures.find(key);
    if (found != m_pictures.end()) {
        // A picture that failed is cached with its message too, so each later mention is reported
        // again without a second load.
        return found->second;
    }
    Picture picture;
    try {
        // The loader raises for a missing picture and for one that does not decode.
        ComPtr<DxDraw::DxSurface32> surface = DxDraw::LoadPicture(archive, name, 0);
        picture.width = surface->GetWidth();
        picture.height = surface->GetHeight();
        picture.loaded = true;
    } catch (const ExceptionHandleT& e) {
        picture.error = Utf16ToUtf8(e.Message());
        // Some of the engine's messages end with a line break of their own.
        while (!picture.error.empty() &&
               (picture.error.back() == '\n' || picture.error.back() == ' ')) {
            picture.error.pop_back();
        }
    }
    // References into a std::map stay valid through later insertions, so a caller may keep the
    // returned reference while more pictures are loaded.
    return m_pictures.emplace(key, std::move(picture)).first->second;
}

bool GameChecker::CheckPicture(std::u16string_view file, int32_t line, const std::string& what,
                               IArchive* archive, std::u16string_view name) {
    const Picture& picture = PictureOf(archive, name);
    if (!picture.loaded) {
        Report(file, line, what + ": " + picture.error);
    }
    return picture.loaded;
}

void GameChecker::CheckCells(std::u16string_view file, int32_t line, const std::string& what,
                             IArchive* archive, std::u16string_view name,
                             const std::vector<RECT>& cells) {
    // A picture that does not load was already reported by CheckPicture, and its cells are not
    // measured against a zero size.
    if (!CheckPicture(file, line, what, archive, name)) {
        return;
    }
    const Picture& picture = PictureOf(archive, name);
    for (const RECT& c : cells) {
        // For a 640 x 480 picture, (600,0)-(650,32) is reported because 650 exceeds 640, while
        // (576,0)-(640,32) passes since an edge may equal the size; an empty cell whose left
        // equals its right also passes.
        const bool inside = c.left >= 0 && c.top >= 0 && c.left <= c.right && c.top <= c.bottom &&
                            c.right <= picture.width && c.bottom <= picture.height;
        if (!inside) {
            Report(file, line,
                   Format8("%s: the cell %s lies outside '%s' (%d x %d)", what, RectText(c),
                           Utf16ToUtf8(name), picture.width, picture.height));
        }
    }
}

GameChecker::SoundState GameChecker::SoundOf(std::u16string_view path) {
    const std::u16string key = Upper(path);
    auto found = m_sounds.find(key);
    if (found != m_sounds.end()) {
        return found->second;
    }
    SoundState state = SoundState::kMissing;
    // A sound the archive lacks is never opened and stays kMissing.
    if (m_game.sound->Exists(path)) {
        // The engine streams every cue through this decoder: what it cannot open is silent.
        ComPtr<IStreamControl> control =
            CreateOggStreamControl(CreateStreamArchiveReader(m_game.sound.Get()));
        // When the decoder fails, the archive's compression flag separates the two faults: a
        // compressed member is reported as such, anything else as not Ogg Vorbis.
        state = control->Open(path)                ? SoundState::kPlays
                : m_game.sound->IsCompressed(path) ? SoundState::kCompressed
                                                   : SoundState::kBroken;
    }
    return m_sounds.emplace(key, state).first->second;
}

void GameChecker::CheckSound(std::u16string_view file, int32_t line, const std::string& what,
                             std::u16string_view folder, std::u16string_view name,
                             const TextScript::ScriptStateNode* voice) {
    // Without a sound archive every sound would be missing, so Run reports the archive once
    // instead; an empty name and kStopSound name no file.
    if (!m_game.sound || name.empty() || name == kStopSound) {
        return;
    }
    // Folder "bgm/" and name "T01" give "bgm/T01.ogg".
    const std::u16string path = std::u16string(folder) + std::u16string(name) + u".ogg";
    switch (SoundOf(path)) {
    case SoundState::kPlays:
        return;
    case SoundState::kCompressed:
        Report(file, line,
               Format8("%s: '%s' is stored compressed; the game streams its sounds only as "
                       "they are stored",
                       what, Utf16ToUtf8(path)));
        return;
    case SoundState::kBroken:
        Report(file, line,
               Format8("%s: '%s' does not open as Ogg Vorbis", what, Utf16ToUtf8(path)));
        return;
    case SoundState::kMissing:
        break;
    }
    // Only voices come with their command node; missing music, effects and the sound tests are
    // reported at once.
    if (!voice) {
        Report(file, line, Format8("%s: '%s' is missing", what, Utf16ToUtf8(path)));
        return;
    }
    // Voices are gathered by the speaking character: the letter that begins the voice's
    // name (as the backlog's faces go by it) and the name the message beside it shows.
    MissingVoices& byLetter = m_missingVoices[Upper(name.substr(0, 1))];
    // The first missing voice of a letter that has a message beside it fixes the speaker; the
    // message after the voice is tried before the one before it.
    if (byLetter.speaker.empty()) {
        byLetter.speaker = SpeakerOf(voice->Next());
        if (byLetter.speaker.empty()) {
            byLetter.speaker = SpeakerOf(voice->Prev());
        }
    }
    // Not reported yet: ReportMissingVoices prints and counts these at the end.
    byLetter.lines.push_back({line, Format8("%s: '%s' is missing", what, Utf16ToUtf8(path))});
}

void GameChecker::CheckCommands() {
    const std::u16string& file = m_group.ScriptName();
    bool routesChecked = false;
    for (const TextScript::ScriptStateNode* n = m_group.First(); n; n = n->Next()) {
        // Empty for commands without arguments; it is used only in the text of a report.
        const std::string arg = n->ArgCount() > 0 ? Utf16ToUtf8(n->Arg(0)) : std::string();
        switch (n->Kind()) {
        case kind::kGrp:
            // One GRP argument can stand for several pictures, each looked up in the script
            // archive.
            for (const std::u16string& picture : GrpPictureNames(n->Arg(0))) {
                CheckPicture(file, SourceLine(*n), "GRP " + arg, m_game.script.Get(), picture);
            }
            break;
        case kind::kChr:
        case kind::kChl:
            // An argument that names no pictures is passed over, as is each empty part of one that
            // does.
            if (auto pictures = CharacterPictureNames(n->Arg(0))) {
                const std::string what = (n->Kind() == kind::kChr ? "CHR " : "CHL ") + arg;
                for (const std::u16string* picture :
                     {&pictures->background, &pictures->body, &pictures->face}) {
                    if (!picture->empty()) {
                        CheckPicture(file, SourceLine(*n), what, m_game.script.Get(), *picture);
                    }
                }
            }
            break;
        case kind::kRouteSelect:
            // The selection's pictures are the same at every .SSL: told at the first.
            for (const std::u16string& picture :
                 routesChecked ? std::vector<std::u16string>{} : RouteSelection::Pictures()) {
                CheckPicture(file, SourceLine(*n), "SSL", m_game.script.Get(), picture);
            }
            routesChecked = true;
            break;
        case kind::kMusic:
            CheckSound(file, SourceLine(*n), "WAV " + arg, u"bgm/", n->Arg(0), nullptr);
            break;
        case kind::kVoice:
            // The node is passed so that a missing voice can be grouped under its speaker.
            CheckSound(file, SourceLine(*n), "voice " + arg, u"voice/", n->Arg(0), n);
            break;
        case kind::kEffect1Once:
        case kind::kEffect1Loop:
        case kind::kEffect2Once:
        case kind::kEffect2Loop:
            // All four effect commands take their sounds from the same folder.
            CheckSound(file, SourceLine(*n), "effect " + arg, u"se/", n->Arg(0), nullptr);
            break;
        default:
            break;
        }
    }
}

void GameChecker::CheckConfig() {
    IArchive* script = m_game.script.Get();
    std::string text;
    try {
        text = LoadConfigText(script, 0);
        // Run only for its exception: a file that does not parse stops every config check and is
        // reported without a line.
        ParseConfig(text, 0);
    } catch (const ExceptionHandleT& e) {
        Report(kConfigFile, 0, Utf16ToUtf8(e.Message()));
        return;
    }
    // Built on the raw text, so that later reports can point at an element's start tag.
    const ConfigLines lines(text);
    CheckSystemSection(text, lines);
    CheckThumbnailPages(text, lines, u"cgalbum", u"title/cg_");
    CheckThumbnailPages(text, lines, u"sceneplay", u"title/s_");
    CheckBacklogFaces(text, lines);
}

void GameChecker::CheckSystemSection(const std::string& text, const ConfigLines& lines) {
    SystemConfig config;
    try {
        config = ReadSystemConfig(text);
    } catch (const ExceptionHandleT& e) {
        Report(kConfigFile, lines.LineOf("system"), Utf16ToUtf8(e.Message()));
        return;
    }
    const int32_t endingLine = lines.LineOf("ending");
    // Credits are the pictures "ed01" up to the count: a count of 3 checks ed01, ed02 and ed03,
    // and a count of 0 checks none; each is reported at the line of the ending element.
    for (int32_t i = 1; i <= config.creditCount; ++i) {
        CheckPicture(kConfigFile, endingLine, "credit " + std::to_string(i), m_game.script.Get(),
                     Format(u"ed%02d", i));
    }
    // The first bgm start tag gives the title music's line and the second gives the album music's.
    CheckSound(kConfigFile, lines.LineOf("bgm"), "title music", u"bgm/", config.titleMusic,
               nullptr);
    CheckSound(kConfigFile, lines.LineOf("bgm", 0, 1), "album music", u"bgm/", config.cgModeMusic,
               nullptr);
    CheckCells(kConfigFile, lines.LineOf("title"), "title", m_game.script.Get(), u"title/title",
               TitleScreen::AtlasCells());
}

void GameChecker::CheckThumbnailPages(const std::string& text, const ConfigLines& lines,
                                      std::u16string_view element, std::u16string_view pictures) {
    const std::string name = Utf16ToUtf8(element);
    // npos when the element is absent; every LineOf from npos then yields 0, so its problems are
    // reported without a line.
    const size_t start = lines.Find(name);
    SceneReplayLayout layout;
    try {
        layout = ReadThumbnailLayout(text, element);
    } catch (const ExceptionHandleT& e) {
        Report(kConfigFile, lines.Line(start), Utf16ToUtf8(e.Message()));
        return;
    }
    IArchive* script = m_game.script.Get();
    const int32_t line = lines.Line(start);
    std::vector<RECT> buttonCells;
    // Every button contributes its normal and lit cells, and all of them are checked on each page
    // picture.
    for (const SceneReplayLayout::PageButton& b : layout.buttons) {
        buttonCells.push_back(b.normal);
        buttonCells.push_back(b.lit);
    }
    for (size_t p = 0; p < layout.pages.size(); ++p) {
        // Pages are numbered from 1: with "title/cg_", the second page is "title/cg_p2", reported
        // at the second page tag after the element's start.
        CheckCells(kConfigFile, lines.LineOf("page", start, p), name, script,
                   Format(u"%sp%d", std::u16string(pictures), int(p) + 1), buttonCells);
    }
    // Every entry's row when unlocked, and the locked row after them.
    std::vector<RECT> thumbnailCells;
    // Rows run to Total() inclusive, each in both forms: a Total() of 12 gives 13 rows and 26
    // cells, all on the one "thumb1" picture.
    for (int32_t row = 0; row <= layout.Total(); ++row) {
        thumbnailCells.push_back(layout.ThumbnailCell(row, false));
        thumbnailCells.push_back(layout.ThumbnailCell(row, true));
    }
    CheckCells(kConfigFile, line, name, script, std::u16string(pictures) + u"thumb1",
               thumbnailCells);
    // The same layout reader serves both elements; album entries name pictures, scene-replay
    // entries name labels.
    const bool album = element == u"cgalbum";
    size_t entry = 0;
    for (const auto& page : layout.pages) {
        for (const SceneReplayLayout::Entry& e : page) {
            // Entries are counted across all pages, so the nth entry maps to the nth cg tag after
            // the element's start.
            const int32_t entryLine = lines.LineOf("cg", start, entry++);
            if (album) {
                CheckAlbumEntry(entryLine, name, e);
            } else {
                CheckLabel(kConfigFile, entryLine, e.flag);
            }
        }
    }
}

void GameChecker::CheckAlbumEntry(int32_t line, const std::string& what,
                                  const SceneReplayLayout::Entry& entry) {
    // One entry can name several CGs, and each is checked separately.
    for (const std::u16string& cg : SplitCgNames(entry.text)) {
        const std::vector<std::u16string> pictures = GrpPictureNames(cg);
        // An empty list means the name is not a picture name; it is reported, and the loop below
        // does nothing for it.
        if (pictures.empty()) {
            Report(kConfigFile, line,
                   Format8("%s: '%s' names no picture (7 or 9 characters)", what, Utf16ToUtf8(cg)));
        }
        for (const std::u16string& picture : pictures) {
            CheckPicture(kConfigFile, line, what + " " + Utf16ToUtf8(cg), m_game.script.Get(),
                         picture);
        }
    }
}

void GameChecker::CheckLabel(std::u16string_view file, int32_t line, std::u16string_view label) {
    try {
        // A label that is not found is reported here, and a script error raised during the search
        // is reported with its own message.
        if (!TextScript::FindLabel(m_group, label)) {
            Report(file, line, Utf16ToUtf8(Format(u"ラベルが見つかりません。[%s]", label)));
        }
    } catch (const TextScript::ScriptError2& e) {
        Report(file, line, Utf16ToUtf8(e.Message()));
    }
}

void GameChecker::CheckBacklogFaces(const std::string& text, const ConfigLines& lines) {
    std::vector<BacklogFace> faces;
    try {
        // A malformed backlog section is reported at its start tag, and no face is checked.
        faces = ReadBacklogFaces(text);
    } catch (const ExceptionHandleT& e) {
        Report(kConfigFile, lines.LineOf("backlog"), Utf16ToUtf8(e.Message()));
        return;
    }
    const size_t start = lines.Find("backlog");
    for (size_t i = 0; i < faces.size(); ++i) {
        // The ith face is reported at the ith face tag after the backlog tag; its cell, derived
        // from the face's number, is checked against the one backlog face picture.
        CheckCells(kConfigFile, lines.LineOf("face", start, i), "backlog face", m_game.script.Get(),
                   u"title/backlogface", {BacklogFaceCell(faces[i].number)});
    }
}

void GameChecker::CheckScreens() {
    // Problems with the script archive are reported under the folder or the archive file,
    // whichever the scripts were mounted from.
    const std::u16string file = m_game.fromFolders ? u"script/data" : u"script.saf";
    IArchive* script = m_game.script.Get();
    CheckPicture(file, 0, "the brand logo", script, kBrandPicture);
    CheckCells(file, 0, "the manual", script, Manual::kParts, Manual::PartsCells());
    // Manual pages are numbered from 0 to kPages - 1.
    for (int page = 0; page < Manual::kPages; ++page) {
        CheckPicture(file, 0, "the manual", script, Manual::PagePicture(page));
    }
}

void GameChecker::CheckSystemImage() {
    CheckCells(u"system.saf", 0, "system image", m_game.system.Get(), u"SYSTEM",
               SystemImageCells());
}

void GameChecker::CheckMembers(std::u16string_view file, IArchive* archive) {
    // A missing archive (null) and a folder archive alike have no index, so there is nothing to
    // measure.
    const SafIndex* index = archive ? SafIndexOf(archive) : nullptr;
    if (!index) {
        return; // a folder: its files are as long as they are
    }
    // The engine reads what there is of a member the archive's end cuts short, so a picture
    // may decode half drawn and a sound stop early: each is a fault of the archive.
    index->Walk([&](std::u16string_view path, size_t i) {
        const SafEntry& entry = index->Entry(i);
        if (!entry.isDir) {
            ComPtr<IArchiveFile> raw = OpenSafEntry(archive, i, path);
            // A member that does not open counts as holding 0 bytes; a member stored as 4096 bytes
            // of which 1000 remain is also reported.
            const int64_t held = raw ? raw->GetSize() : 0;
            if (held < int64_t(entry.storedSize)) {
                Report(file, 0,
                       Format8("'%s' is cut short: the archive holds %d of its %d bytes",
                               Utf16ToUtf8(path), int64_t(held), int64_t(entry.storedSize)));
            }
        }
        return true;
    });
}

void GameChecker::CheckSystemSounds() {
    IArchive* system = m_game.system.Get();
    for (std::u16string_view name : kSystemSounds) {
        uint64_t size = 0;
        LoadedBuffer bytes(static_cast<uint8_t*>(LoadArchiveFile(system, name, nullptr, &size)));
        RiffWave wave;
        // A null buffer is taken as a missing file; otherwise the loaded bytes are parsed as RIFF
        // WAVE.
        if (!bytes) {
            Report(u"system.saf", 0, Format8("'%s' is missing", Utf16ToUtf8(name)));
        } else if (!RiffWave::Parse(bytes.get(), size_t(size), wave)) {
            Report(u"system.saf", 0, Format8("'%s' does not open as RIFF WAVE", Utf16ToUtf8(name)));
        }
    }
}

void GameChecker::ReportMissingVoices() {
    // The map orders the groups by their letter keys, so speakers print in that order.
    for (const auto& [letter, voices] : m_missingVoices) {
        // This gives "speaker (A)" when a speaker was found, otherwise just the letter.
        const std::string who =
            voices.speaker.empty() ? Utf16ToUtf8(letter)
                                   : Utf16ToUtf8(voices.speaker) + " (" + Utf16ToUtf8(letter) + ")";
        // This summary line is printed but not counted; only the voice lines below go through
        // Report.
        std::printf("voices missing for %s: %zu\n", who.c_str(), voices.lines.size());
        for (const auto& [line, message] : voices.lines) {
            // Every gathered voice comes from CheckCommands, so each is reported under the script
            // name.
            Report(m_group.ScriptName(), line, message);
        }
    }
}

int GameChecker::Run() {
    // hasSystem separates a "system.saf" that is present but unreadable from one that is absent.
    if (!m_game.system) {
        Report(u"system.saf", 0,
               m_game.hasSystem ? "the system archive cannot be read"
                                : "the system archive is missing");
    }
    if (!m_game.sound) {
        Report(m_game.fromFolders ? u"script/sound" : u"sound.saf", 0,
               "the sound archive is missing");
    }
    // CheckMembers does nothing for an archive that is missing, so all three can be passed as they
    // are.
    CheckMembers(u"system.saf", m_game.system.Get());
    CheckMembers(u"script.saf", m_game.script.Get());
    CheckMembers(u"sound.saf", m_game.sound.Get());
    // This must run before ReportMissingVoices, which prints what CheckSound gathers here.
    CheckCommands();
    CheckConfig();
    CheckScreens();
    // The sound settings' tests play these whatever the scripts name.
    const std::u16string soundFile = m_game.fromFolders ? u"script/sound" : u"sound.saf";
    // These two sounds are checked even when no script names them.
    CheckSound(soundFile, 0, "the voice test", u"voice/", SoundSettingsDialog::kTestVoice, nullptr);
    CheckSound(soundFile, 0, "the effect test", u"se/", SoundSettingsDialog::kTestEffect, nullptr);
    // The system image and sounds need the system archive, whose absence was reported above.
    if (m_game.system) {
        CheckSystemImage();
        CheckSystemSounds();
    }
    ReportMissingVoices();
    // The count includes missing archives and each missing voice, but not the per-speaker summary
    // lines.
    return m_problems;
}

} // namespace velmor::tool
