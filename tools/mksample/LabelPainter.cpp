/*
 * Turns UTF-8 text into an 8-bit coverage mask through the project's text renderer and draws it
 * aligned on a canvas, with an optional shadow and outline under the glyphs.
 */
#include "LabelPainter.h"
#include "TextImage.h"

#include "lib/Text.h"

#include <algorithm>

namespace velmor::mksample {

Coverage RenderLabel(std::string_view utf8, int height, bool serif) {
    TextImage image =
        RenderText(Utf8ToUtf16(utf8), height, serif ? u"ＭＳ 明朝" : u"ＭＳ ゴシック", true);
    Coverage out;
    out.width = image.width;
    out.height = image.height;
    out.values.resize(image.pixels.size());
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        // Rescales each renderer value from 0..kFull to 0..255; kFull gives 255.
        out.values[i] = static_cast<uint8_t>(image.pixels[i] * 255 / TextImage::kFull);
    }
    return out;
}

void DrawLabel(Canvas& canvas, std::string_view utf8, float x, float y, const LabelStyle& style) {
    Coverage glyphs = RenderLabel(utf8, style.height, style.serif);
    float left = x;
    if (style.align == Align::Centre) {
        // Centred at x 400, a label 120 wide starts at 340.
        left = x - glyphs.width / 2.0f;
    } else if (style.align == Align::Right) {
        left = x - glyphs.width;
    }
    int ix = static_cast<int>(left), iy = static_cast<int>(y);
    if (style.shadow > 0.0f) {
        Canvas layer(glyphs.width, glyphs.height);
        layer.DrawCoverage(glyphs, 0, 0, {0, 0, 0, 255});
        // The shadow is offset one right and two down and blurred by height / 12 but at least 1: 2
        // for height 24, 1 for height 11.
        canvas.DropShadow(layer, ix + 1, iy + 2, std::max(1, style.height / 12), style.shadow);
    }
    // The outline is the mask stamped at the eight neighbouring offsets, drawn before the fill so
    // the fill stays on top.
    if (style.outline.a != 0) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx != 0 || dy != 0) {
                    canvas.DrawCoverage(glyphs, ix + dx, iy + dy, style.outline);
                }
            }
        }
    }
    canvas.DrawCoverage(glyphs, ix, iy, style.colour);
}

void DrawText(Canvas& canvas, std::string_view utf8, float x, float y, int height, Rgba colour,
              Align align, float shadow) {
    LabelStyle s;
    s.height = height;
    s.colour = colour;
    s.align = align;
    s.shadow = shadow;
    DrawLabel(canvas, utf8, x, y, s);
}

} // namespace velmor::mksample
