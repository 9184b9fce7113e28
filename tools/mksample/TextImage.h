// One line of text drawn with the engine's glyph code, for the labels the sample game's
// builder bakes into its pictures.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmor::mksample {

// A coverage image: 0 uncovered to kFull fully covered, the scale the text views blend
// with (a covered glyph pixel is 15 x 16).
struct TextImage {
    static constexpr uint8_t kFull = 240;
    static constexpr int kMaxWidth = 32768; // text past this width is left off

    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width x height, top row first, no padding
};

// Draws `text` (UTF-16; surrogate pairs are one character) in cells `height` pixels tall
// with the face the game would get for `face`. The image is as wide as the characters'
// advances together. Without anti-aliasing each pixel is 0 or kFull; with it the line is
// drawn at four times the height and each pixel is the sum of its 4 x 4 block (0, 15,
// ... 240), as the text views do; the height is then at most Font::kMaxHeight / 4.
// An empty image when no font can be opened.
TextImage RenderText(std::u16string_view text, int height, std::u16string_view face,
                     bool antialias = false);

} // namespace velmor::mksample
