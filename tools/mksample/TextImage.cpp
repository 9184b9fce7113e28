#include "TextImage.h"

#include "lib/Text.h"
#include "platform/font/Font.h"

#include <algorithm>

namespace velmor::mksample {
namespace {

std::vector<char32_t> CodePoints(std::u16string_view text) {
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        out.push_back(NextCodePoint(text, i));
    }
    return out;
}

// Draws one character through `glyphs` (at `scale` times the image's height) and merges
// it into the image with its cell's left edge at x: each image pixel takes the larger
// of what it has and the sum of its scale x scale block, so neighbours that overlap
// never add up past full coverage.
void Stamp(Font& glyphs, char32_t ch, int x, int advance, int scale, TextImage& image) {
    const int cellWidth = (advance + image.height) * scale;
    const int cellHeight = image.height * scale;
    std::vector<uint8_t> cell(static_cast<size_t>(cellWidth) * cellHeight);
    glyphs.Render(ch, cell.data(), cellWidth, cellWidth, cellHeight);
    const int unit = TextImage::kFull / (scale * scale * Font::kCovered);
    for (int py = 0; py < image.height; ++py) {
        for (int px = x; px < std::min(image.width, x + cellWidth / scale); ++px) {
            int sum = 0;
            for (int sy = py * scale; sy < (py + 1) * scale; ++sy) {
                const uint8_t* row = cell.data() + static_cast<size_t>(sy) * cellWidth;
                for (int sx = (px - x) * scale; sx < (px - x + 1) * scale; ++sx)
                    sum += row[sx];
            }
            uint8_t& out = image.pixels[static_cast<size_t>(py) * image.width + px];
            out = std::max(out, static_cast<uint8_t>(std::min(sum * unit, int(TextImage::kFull))));
        }
    }
}

} // namespace

TextImage RenderText(std::u16string_view text, int height, std::u16string_view face,
                     bool antialias) {
    const int scale = antialias ? 4 : 1;
    height = std::clamp(height, 1, Font::kMaxHeight / scale);
    auto font = Font::Open(face, height);
    auto glyphs = antialias ? Font::Open(face, height * scale) : nullptr;
    if (!font || (antialias && !glyphs))
        return {};

    std::vector<char32_t> chars = CodePoints(text);
    std::vector<int> advances;
    int width = 0;
    for (char32_t ch : chars) {
        int advance = font->Advance(ch);
        if (width + advance > TextImage::kMaxWidth)
            break;
        advances.push_back(advance);
        width += advance;
    }
    TextImage image;
    image.width = width;
    image.height = font->Height();
    image.pixels.assign(static_cast<size_t>(width) * image.height, 0);
    int x = 0;
    for (size_t i = 0; i < advances.size(); ++i) {
        Stamp(antialias ? *glyphs : *font, chars[i], x, advances[i], scale, image);
        x += advances[i];
    }
    return image;
}

} // namespace velmor::mksample
