/*
 * Sits between Font and fontconfig plus FreeType, both started once by Instance. Resolve and
 * FindFallback get candidate faces from Sorted, fontconfig's sorted list with Japanese faces moved
 * first, and accept only faces that OpenFace can actually open. OpenFace keeps every FT_Face by
 * file and face index, failures included as null, so each file is read at most once. Resolve
 * results are cached per list of family names, and fallback lists per primary face. The destructor
 * frees the faces, then FreeType, then the configuration.
 */
#include "platform/font/FontLibrary.h"

#include <algorithm>

namespace velmor {
namespace {

// fontconfig strings are unsigned FcChar8; these two overloads convert between them and char
// strings.
const char* FcText(const FcChar8* s) {
    return reinterpret_cast<const char*>(s);
}
const FcChar8* FcText(const char* s) {
    return reinterpret_cast<const FcChar8*>(s);
}

// A bitmap font, or a pattern without the outline property, counts as not outline.
bool IsOutline(FcPattern* font) {
    FcBool outline = FcFalse;
    return FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
}

// Where a listed font lives; nothing for a pattern without a file.
std::optional<FaceLocation> LocationOf(FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    FaceLocation where;
    where.file = FcText(file);
    // A pattern without an index is taken as the file's first face.
    if (FcPatternGetInteger(font, FC_INDEX, 0, &where.index) != FcResultMatch)
        where.index = 0;
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
        where.family = FcText(family);
    return where;
}

} // namespace

bool SupportsJapanese(FcPattern* font) {
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch)
        return false;
    // Only FcLangEqual counts, so fontconfig's weaker answers (such as a different territory)
    // count as not Japanese.
    return FcLangSetHasLang(langs, FcText("ja")) == FcLangEqual;
}

std::shared_ptr<FontLibrary> FontLibrary::Instance() {
    // Started once; a failed start is not retried, every caller then sees no fonts.
    static std::shared_ptr<FontLibrary> instance = []() -> std::shared_ptr<FontLibrary> {
        FT_Library ft = nullptr;
        if (FT_Init_FreeType(&ft) != 0)
            return nullptr;
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config) {
            FT_Done_FreeType(ft);
            return nullptr;
        }
        return std::shared_ptr<FontLibrary>(new FontLibrary(ft, config));
    }();
    return instance;
}

FontLibrary::~FontLibrary() {
    // The candidates hold charset copies, so they are released here while fontconfig is still up.
    m_fallbacks.clear();
    for (auto& [key, face] : m_faces) {
        if (face)
            FT_Done_Face(face);
    }
    FT_Done_FreeType(m_ft);
    FcConfigDestroy(m_config);
}

std::vector<FontLibrary::Candidate> FontLibrary::Sorted(const std::vector<std::string>& families) {
    FcPattern* pattern = FcPatternCreate();
    for (const std::string& family : families)
        FcPatternAddString(pattern, FC_FAMILY, FcText(family.c_str()));
    // The "ja" language makes fontconfig rank faces that cover Japanese higher, even when no named
    // family is installed.
    FcPatternAddString(pattern, FC_LANG, FcText("ja"));
    // The config and default substitutions must run before FcFontSort sees the pattern.
    FcConfigSubstitute(m_config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // Trim is off, so faces adding no new characters stay in the list for the fallback search.
    FcFontSet* set = FcFontSort(m_config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);

    std::vector<Candidate> out;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        auto where = IsOutline(font) ? LocationOf(font) : std::nullopt;
        if (!where)
            continue;
        Candidate c;
        c.where = std::move(*where);
        c.japanese = SupportsJapanese(font);
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch)
            c.charset.reset(FcCharSetCopy(charset));
        out.push_back(std::move(c));
    }
    if (set)
        FcFontSetDestroy(set);
    // The partition is stable, so each group keeps fontconfig's order: [Latin A, ja B, Latin C, ja
    // D] becomes [B, D, A, C].
    std::stable_partition(out.begin(), out.end(), [](const Candidate& c) { return c.japanese; });
    return out;
}

const FaceLocation* FontLibrary::Resolve(const std::vector<std::string>& families) {
    auto it = m_resolved.find(families);
    if (it == m_resolved.end()) {
        // Game data names the faces, so the memory of requests is kept small.
        if (m_resolved.size() >= kMaxRemembered)
            m_resolved.clear();
        std::optional<FaceLocation> found;
        // A candidate FreeType cannot open is skipped. A request where none opens is stored as
        // nullopt, so later calls return null without sorting again.
        for (Candidate& c : Sorted(families)) {
            if (OpenFace(c.where)) {
                found = std::move(c.where);
                break;
            }
        }
        it = m_resolved.emplace(families, std::move(found)).first;
    }
    // The pointer is into a map entry, which the clear above removes once 256 requests are stored.
    return it->second ? &*it->second : nullptr;
}

const std::vector<FontLibrary::Candidate>& FontLibrary::FallbacksFor(const FaceLocation& primary) {
    auto key = std::make_pair(primary.file, primary.index);
    auto it = m_fallbacks.find(key);
    // The list is sorted for the primary's family alone, so faces most like it come first. It is
    // built once per file and index.
    if (it == m_fallbacks.end())
        it = m_fallbacks.emplace(key, Sorted({primary.family})).first;
    return it->second;
}

const FaceLocation* FontLibrary::FindFallback(const FaceLocation& primary, char32_t ch) {
    for (const Candidate& c : FallbacksFor(primary)) {
        // The charset test avoids opening faces, and the cmap test agrees with Font, which looks
        // the glyph index up in this same face.
        if (c.where == primary || !c.charset || !FcCharSetHasChar(c.charset.get(), ch))
            continue;
        FT_Face face = OpenFace(c.where);
        if (face && FT_Get_Char_Index(face, ch) != 0)
            return &c.where;
    }
    return nullptr;
}

FT_Face FontLibrary::OpenFace(const FaceLocation& where) {
    auto key = std::make_pair(where.file, where.index);
    auto it = m_faces.find(key);
    if (it != m_faces.end())
        return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(m_ft, where.file.c_str(), where.index, &face) != 0)
        face = nullptr;
    // A face that FreeType cannot read is remembered too, so it is not tried again.
    m_faces.emplace(key, face);
    return face;
}

} // namespace velmor
