/*
 * Keeps one process-wide ImGui font atlas whose font size is 16 pixels times a global scale. The
 * atlas is built on first use at the current scale. SetScale clears it and fills it again only
 * when the scale actually changes. Filling prefers the gothic face chosen by the font backend,
 * with Japanese glyph ranges, and otherwise falls back to ImGui's built-in font.
 */
#include "platform/sdl/UiFont.h"

#include "platform/font/Font.h"

#include <imgui.h>

#include <cstdio>
#include <memory>

namespace velmor {

namespace {

constexpr float kPixelSize = 16.0f; // at 1×

float g_scale = 1;

void FillAtlas(ImFontAtlas* atlas, float pixelSize) {
    // The face the game's own text would get for "ＭＳ ゴシック": a Japanese gothic.
    std::unique_ptr<Font> face = Font::Open(u"ＭＳ ゴシック", static_cast<int>(pixelSize));
    if (face) {
        const std::string& file = face->FilePath();
        ImFontConfig config;
        config.FontNo = face->FaceIndex();
        config.OversampleH = 1; // the Japanese ranges are large: keep the atlas small
        if (atlas->AddFontFromFileTTF(file.c_str(), pixelSize, &config,
                                      atlas->GetGlyphRangesJapanese())) {
            return;
        }
    }
    // This is a function-level static, so the warning is printed at most once per process, no
    // matter how often the atlas is rebuilt.
    static bool told = false;
    if (!told) {
        std::fprintf(stderr, "velmor: no Japanese font was found; menus and boxes show Latin "
                             "text only (install fonts-ipafont-gothic)\n");
        told = true;
    }
    ImFontConfig config;
    config.SizePixels = pixelSize;
    // SizePixels makes the built-in font follow the scale too.
    atlas->AddFontDefault(&config);
}

std::unique_ptr<ImFontAtlas> BuildAtlas() {
    auto atlas = std::make_unique<ImFontAtlas>();
    FillAtlas(atlas.get(), kPixelSize * g_scale);
    return atlas;
}

} // namespace

ImFontAtlas* UiFont::SharedAtlas() {
    static std::unique_ptr<ImFontAtlas> atlas = BuildAtlas();
    return atlas.get();
}

float UiFont::Size() {
    return kPixelSize * g_scale;
}

float UiFont::Scale() {
    return g_scale;
}

bool UiFont::SetScale(float scale) {
    // An exact float match skips the rebuild, so calling this again with the same scale costs
    // nothing.
    if (scale == g_scale) {
        return false;
    }
    g_scale = scale;
    ImFontAtlas* atlas = SharedAtlas();
    atlas->Clear();
    FillAtlas(atlas, kPixelSize * scale);
    return true;
}

} // namespace velmor
