// The font of the menu bar, message boxes and dialogs: the Japanese gothic the font
// backend picks (IPAGothic where present) at a fixed pixel size, with the
// Japanese glyph ranges, in one font atlas that every ImGui context of the process shares.
#pragma once

struct ImFontAtlas;

namespace velmor {

class UiFont {
public:
    // The shared atlas, made on first use. Without a Japanese face it holds ImGui's own
    // font, so boxes still show their Latin text; standard error says so once.
    static ImFontAtlas* SharedAtlas();
    // The pixel size of the atlas's font.
    static float Size();
};

} // namespace velmor
