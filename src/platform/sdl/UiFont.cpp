#include "platform/sdl/UiFont.h"

#include <fontconfig/fontconfig.h>
#include <imgui.h>

#include <cstdio>
#include <memory>

namespace velmor {

namespace {

constexpr float kPixelSize = 16.0f;

bool CoversJapanese(FcPattern* font) {
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch) {
        return false;
    }
    return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
}

std::string FileOf(FcPattern* font, int& faceIndex) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) {
        return {};
    }
    if (FcPatternGetInteger(font, FC_INDEX, 0, &faceIndex) != FcResultMatch) {
        faceIndex = 0;
    }
    return reinterpret_cast<const char*>(file);
}

std::unique_ptr<ImFontAtlas> BuildAtlas() {
    auto atlas = std::make_unique<ImFontAtlas>();
    int index = 0;
    std::string file = UiFont::FindJapaneseFace(index);
    if (!file.empty()) {
        ImFontConfig config;
        config.FontNo = index;
        config.OversampleH = 1; // the Japanese ranges are large: keep the atlas small
        if (atlas->AddFontFromFileTTF(file.c_str(), kPixelSize, &config,
                                      atlas->GetGlyphRangesJapanese())) {
            return atlas;
        }
    }
    std::fprintf(stderr, "velmor: no Japanese font was found; menus and boxes show Latin text "
                         "only (install fonts-ipafont-gothic)\n");
    ImFontConfig config;
    config.SizePixels = kPixelSize;
    atlas->AddFontDefault(&config);
    return atlas;
}

} // namespace

// A configuration of its own, released after the one look-up: fontconfig's process-wide
// one (FcInit) is never freed.
std::string UiFont::FindJapaneseFace(int& faceIndex) {
    faceIndex = 0;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) {
        return {};
    }
    std::string file;
    if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("IPAGothic:lang=ja"))) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
            file = CoversJapanese(match) ? FileOf(match, faceIndex) : std::string();
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return file;
}

ImFontAtlas* UiFont::SharedAtlas() {
    static std::unique_ptr<ImFontAtlas> atlas = BuildAtlas();
    return atlas.get();
}

float UiFont::Size() {
    return kPixelSize;
}

} // namespace velmor
