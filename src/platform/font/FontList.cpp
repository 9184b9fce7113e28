/*
 * Builds the font list: fontconfig lists only fonts whose languages include "ja", returning just
 * the properties read here. Each listed font is then kept only if it has fixed or dual pitch,
 * TrueType or CFF outlines and exact Japanese support. Vertical "@" names and repeated families
 * are dropped after that.
 */
#include "platform/font/FontList.h"

#include "lib/Text.h"
#include "platform/font/FontLibrary.h"

#include <algorithm>
#include <cstring>

namespace velmor {
namespace {

// A font without a spacing property counts as proportional.
bool IsFixedPitch(FcPattern* font) {
    int spacing = FC_PROPORTIONAL;
    if (FcPatternGetInteger(font, FC_SPACING, 0, &spacing) != FcResultMatch)
        return false;
    return spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL;
}

// TrueType and OpenType outlines; OpenType fonts with PostScript outlines report "CFF".
bool IsTrueTypeOrOpenType(FcPattern* font) {
    FcBool outline = FcFalse;
    FcChar8* format = nullptr;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline)
        return false;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch)
        return false;
    const char* name = reinterpret_cast<const char*>(format);
    return std::strcmp(name, "TrueType") == 0 || std::strcmp(name, "CFF") == 0;
}

} // namespace

std::vector<std::u16string> ListJapaneseFonts() {
    std::vector<std::u16string> names;
    auto library = FontLibrary::Instance();
    if (!library)
        return names;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // A listed pattern carries only these properties, so any property read below must be named
    // here.
    FcObjectSet* objects =
        FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_OUTLINE, FC_FONTFORMAT, FC_LANG, nullptr);
    FcFontSet* set = FcFontList(library->Config(), pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* family = nullptr;
        if (!IsFixedPitch(font) || !IsTrueTypeOrOpenType(font) || !SupportsJapanese(font) ||
            FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        std::u16string name = Utf8ToUtf16(reinterpret_cast<const char*>(family));
        // Styles of one family (Regular, Bold) come as separate fonts, and only the first of them
        // is kept.
        if (name.empty() || name.front() == u'@' ||
            std::find(names.begin(), names.end(), name) != names.end())
            continue;
        names.push_back(std::move(name));
    }
    if (set)
        FcFontSetDestroy(set);
    return names;
}

} // namespace velmor
