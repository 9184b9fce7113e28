#include "platform/sdl/UiFont.h"

#include "platform/font/Font.h"

#include <imgui.h>

#include <cstdio>
#include <memory>

namespace velmor {

namespace {

constexpr float kPixelSize = 16.0f;

std::unique_ptr<ImFontAtlas> BuildAtlas() {
    auto atlas = std::make_unique<ImFontAtlas>();
    // The face the game's own text would get for "ＭＳ ゴシック": a Japanese gothic.
    std::unique_ptr<Font> face = Font::Open(u"ＭＳ ゴシック", static_cast<int>(kPixelSize));
    if (face) {
        const std::string& file = face->FilePath();
        ImFontConfig config;
        config.FontNo = face->FaceIndex();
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

ImFontAtlas* UiFont::SharedAtlas() {
    static std::unique_ptr<ImFontAtlas> atlas = BuildAtlas();
    return atlas.get();
}

float UiFont::Size() {
    return kPixelSize;
}

} // namespace velmor
