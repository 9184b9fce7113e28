// The font of the menu bar, message boxes and dialogs: the Japanese gothic the font
// backend picks (IPAGothic where present) at a pixel size of 16 times the UI's scale, with
// the Japanese glyph ranges, in one font atlas that every ImGui context of the process shares.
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
    // The UI's scale: the font's size over its size at 1×. The views scale their own
    // measures by it.
    static float Scale();
    // A measure of the views at 1×, at the UI's scale.
    static float Scaled(float measure) { return measure * Scale(); }
    // Makes the atlas again for `scale` when it was made for another; true when it did, and
    // its texture must be uploaded again. Never within an ImGui frame.
    static bool SetScale(float scale);
};

} // namespace velmor
