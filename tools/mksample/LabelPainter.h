// Japanese labels for the pictures: text rendered by the project's glyph code at four
// times the size and averaged down, so labels are smooth at any height.
#pragma once

#include "Canvas.h"

#include <string_view>

namespace velmor::mksample {

enum class Align { Left, Centre, Right };

struct LabelStyle {
    int height = 24; // cell height in pixels
    Rgba colour{255, 255, 255, 255};
    Align align = Align::Left;
    bool serif = true;        // the Mincho face, else the Gothic one
    float shadow = 0.0f;      // opacity of a soft drop shadow, 0 for none
    Rgba outline{0, 0, 0, 0}; // drawn around the glyphs when its alpha is not 0
};

// The coverage of a UTF-8 text at a cell height.
Coverage RenderLabel(std::string_view utf8, int height, bool serif);

// Draws a UTF-8 label with its top at y: its left edge, centre or right edge at x.
void DrawLabel(Canvas& canvas, std::string_view utf8, float x, float y, const LabelStyle& style);

// The short form: a label of one colour with a soft shadow, centred on x by default.
void DrawText(Canvas& canvas, std::string_view utf8, float x, float y, int height, Rgba colour,
              Align align = Align::Centre, float shadow = 0.6f);

} // namespace velmor::mksample
