// The process-wide FreeType library and fontconfig configuration behind Font and the
// font list: it finds installed faces by name or by character and keeps every opened
// face until the process ends, so opening a font for each text view stays cheap.
//
// Private to src/platform/font: the rest of the engine sees only Font, ListJapaneseFonts
// and RenderText. Main thread only.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmor {

// An installed face: its file, the face index inside it and the family it answers to.
struct FaceLocation {
    std::string file;
    int index = 0;
    std::string family; // UTF-8, fontconfig's first family name

    bool operator==(const FaceLocation& o) const { return file == o.file && index == o.index; }
};

// Whether a listed or matched font covers Japanese (fontconfig's language "ja").
bool SupportsJapanese(FcPattern* font);

class FontLibrary {
public:
    // The one library; null when FreeType or fontconfig cannot start. Fonts hold a
    // reference so the library outlives the last of them.
    static std::shared_ptr<FontLibrary> Instance();

    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;
    ~FontLibrary();

    FcConfig* Config() const { return m_config; }

    // The face to draw a requested name with: the best installed match for the family
    // names given that supports Japanese, else the best outline face of any kind.
    // Remembered per request. Null when no installed face can be opened. The result is
    // valid until the next call: copy it.
    const FaceLocation* Resolve(const std::vector<std::string>& families);

    // Another installed face that has `ch`, Japanese faces first and those most like
    // `primary` before the rest; never `primary` itself. Null when none has it.
    const FaceLocation* FindFallback(const FaceLocation& primary, char32_t ch);

    // The opened face for a location, or null when FreeType cannot read it.
    FT_Face OpenFace(const FaceLocation& where);

private:
    struct CharsetRelease {
        void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
    };
    struct Candidate {
        FaceLocation where;
        bool japanese = false;
        std::unique_ptr<FcCharSet, CharsetRelease> charset;
    };

    static constexpr size_t kMaxRemembered = 256;

    FontLibrary(FT_Library ft, FcConfig* config) : m_ft(ft), m_config(config) {}

    // Installed outline faces in fontconfig's order of preference for the families,
    // those supporting Japanese first.
    std::vector<Candidate> Sorted(const std::vector<std::string>& families);
    const std::vector<Candidate>& FallbacksFor(const FaceLocation& primary);

    FT_Library m_ft = nullptr;
    FcConfig* m_config = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> m_faces;
    std::map<std::vector<std::string>, std::optional<FaceLocation>> m_resolved;
    std::map<std::pair<std::string, int>, std::vector<Candidate>> m_fallbacks;
};

} // namespace velmor
