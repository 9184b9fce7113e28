// A 32-bit RGBA picture with the small drawing kit the sample game's pictures are made
// with: gradients, anti-aliased shapes, soft shadows and source-over composition. Colours
// are straight (not premultiplied) RGBA; every operation is deterministic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmor::mksample {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// The same colour with another alpha.
constexpr Rgba WithAlpha(Rgba c, int a) {
    return {c.r, c.g, c.b, static_cast<uint8_t>(a)};
}
// The colour t of the way from a to b (t in 0..1), alpha included.
Rgba Mix(Rgba a, Rgba b, float t);

struct PointF {
    float x = 0, y = 0;
};

// An 8-bit coverage image (0 none, 255 full), as a glyph run or a shape mask.
struct Coverage {
    int width = 0, height = 0;
    std::vector<uint8_t> values;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<Rgba>& Pixels() const { return m_pixels; }
    Rgba At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    void Set(int x, int y, Rgba c) { m_pixels[static_cast<size_t>(y) * m_width + x] = c; }

    // Source-over of colour c at one pixel, its alpha scaled by coverage (0..1).
    void Blend(int x, int y, Rgba c, float coverage);

    void Fill(Rgba c);
    void FillRect(float x0, float y0, float x1, float y1, Rgba c);
    // Top-to-bottom (or left-to-right) gradients through two or more evenly spaced stops.
    void VerticalGradient(int x0, int y0, int x1, int y1, const std::vector<Rgba>& stops);
    void HorizontalGradient(int x0, int y0, int x1, int y1, const std::vector<Rgba>& stops);
    // A radial glow: colour c at the centre fading to nothing at `radius`.
    void Glow(float cx, float cy, float radius, Rgba c);

    void FillEllipse(float cx, float cy, float rx, float ry, Rgba c);
    void StrokeEllipse(float cx, float cy, float rx, float ry, float width, Rgba c);
    void FillRoundRect(float x0, float y0, float x1, float y1, float radius, Rgba c);
    void StrokeRoundRect(float x0, float y0, float x1, float y1, float radius, float width, Rgba c);
    // Even-odd fill of a closed polygon, anti-aliased on four sub-rows per pixel row.
    void FillPolygon(const std::vector<PointF>& points, Rgba c);
    // A thick line with round ends.
    void Line(float x0, float y0, float x1, float y1, float width, Rgba c);

    // Source-over of another canvas at (dx, dy), its alpha scaled by opacity.
    void Draw(const Canvas& src, int dx, int dy, float opacity = 1.0f);
    // The shadow of `layer`'s alpha, blurred by `radius`, darkened by `opacity`, at (dx, dy).
    void DropShadow(const Canvas& layer, int dx, int dy, int radius, float opacity);
    // A coverage image painted in colour c at (dx, dy).
    void DrawCoverage(const Coverage& mask, int dx, int dy, Rgba c);

    Canvas Crop(int x, int y, int width, int height) const;
    // Area-averaged scaling, for thumbnails.
    Canvas Scaled(int width, int height) const;

private:
    // Blends c over the pixels of [x0, x1) x [y0, y1) with the coverage `cov` gives each.
    template <class F> void Shade(int x0, int y0, int x1, int y1, Rgba c, F cov);

    int m_width = 0;
    int m_height = 0;
    std::vector<Rgba> m_pixels;
};

} // namespace velmor::mksample
