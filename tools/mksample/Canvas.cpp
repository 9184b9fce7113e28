/*
 * Provides an RGBA canvas with antialiased drawing for the sample picture generator. Shapes go
 * through Shade, which walks the shape's box clipped to the canvas and asks a coverage function
 * for each pixel centre; most shapes derive coverage from a signed distance, so 0.5 − distance
 * gives a one-pixel soft edge. Every pixel write ends in Blend, which composites straight
 * (non-premultiplied) colours source-over and ignores pixels outside the canvas. Layer operations
 * build on the same path: Draw composites another canvas, DropShadow blurs a layer's alpha, and
 * Crop and Scaled make new canvases.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace velmor::mksample {

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

uint8_t ToByte(float v) {
    // Rounds to the nearest byte after clamping: 254.6 becomes 255 and −3 becomes 0.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

// Signed distance to a rounded rectangle centred at the origin with half sizes hx, hy.
float RoundRectDistance(float px, float py, float hx, float hy, float r) {
    // qx and qy measure how far the point lies past the inner rectangle shrunk by r; with hx = hy
    // = 10, r = 2 and the point (12, 0), qx = 4 and qy = −8, so the distance is 4 − 2 = 2 pixels
    // outside.
    float qx = std::fabs(px) - (hx - r);
    float qy = std::fabs(py) - (hy - r);
    float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

// Approximate signed distance to an ellipse, good to a fraction of a pixel near its edge.
float EllipseDistance(float px, float py, float rx, float ry) {
    // k0 is the point's normalised radius and k1 the length of its gradient, so the quotient is a
    // first-order distance; at the centre k1 is 0 and the code answers minus the smaller radius.
    float k0 = std::hypot(px / rx, py / ry);
    float k1 = std::hypot(px / (rx * rx), py / (ry * ry));
    if (k1 <= 0.0f) {
        return -std::min(rx, ry);
    }
    return k0 * (k0 - 1.0f) / k1;
}

// One pass of a box blur over a float image along rows (or columns).
void BoxBlur(std::vector<float>& v, int w, int h, int r, bool rows) {
    // The window sums the 2r + 1 samples around each position, counts samples past either end as
    // zero, and always divides by 2r + 1, so edges fade toward transparent. Results go to `line`
    // and are written back only after the whole line, since the sliding sum still reads unblurred
    // values ahead.
    std::vector<float> line(static_cast<size_t>(rows ? w : h));
    int n = rows ? w : h;
    int lines = rows ? h : w;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& {
            return rows ? v[static_cast<size_t>(l) * w + i] : v[static_cast<size_t>(i) * w + l];
        };
        float sum = 0;
        for (int i = -r; i <= r; ++i) {
            sum += (i >= 0 && i < n) ? at(i) : 0.0f;
        }
        for (int i = 0; i < n; ++i) {
            line[i] = sum / static_cast<float>(2 * r + 1);
            int out = i - r, in = i + r + 1;
            sum -= (out >= 0 && out < n) ? at(out) : 0.0f;
            sum += (in >= 0 && in < n) ? at(in) : 0.0f;
        }
        for (int i = 0; i < n; ++i) {
            at(i) = line[i];
        }
    }
}

} // namespace

// All four channels, alpha included, move toward b; halfway from 0 to 255 gives 127.5, rounded to
// 128.
Rgba Mix(Rgba a, Rgba b, float t) {
    t = Clamp01(t);
    auto m = [t](uint8_t x, uint8_t y) { return ToByte(x + (y - x) * t); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// The pixel count is multiplied in size_t rather than int.
Canvas::Canvas(int width, int height, Rgba fill)
    : m_width(width), m_height(height),
      m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill) {}

// Every drawing call relies on this bounds test to clip, and zero or negative coverage changes
// nothing.
void Canvas::Blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0.0f) {
        return;
    }
    Rgba& d = m_pixels[static_cast<size_t>(y) * m_width + x];
    // Source-over with straight alpha: the output alpha is sa + da·(1 − sa) and each colour is the
    // alpha-weighted sum divided by it. Opaque red at coverage 0.5 over an opaque pixel gives sa =
    // 0.5, oa = 1 and red = 0.5·255 + 0.5·old.
    float sa = c.a / 255.0f * Clamp01(coverage);
    float da = d.a / 255.0f;
    float oa = sa + da * (1.0f - sa);
    // Only when both source and destination are fully transparent; the pixel becomes transparent
    // black.
    if (oa <= 0.0f) {
        d = {0, 0, 0, 0};
        return;
    }
    auto ch = [&](uint8_t s, uint8_t dd) { return ToByte((s * sa + dd * da * (1.0f - sa)) / oa); };
    d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), ToByte(oa * 255.0f)};
}

// The box is half-open, [x0, x1) by [y0, y1), clipped to the canvas, and coverage is asked at
// pixel centres.
template <class F> void Canvas::Shade(int x0, int y0, int x1, int y1, Rgba c, F cov) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, m_width);
    y1 = std::min(y1, m_height);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            float v = cov(x + 0.5f, y + 0.5f);
            if (v > 0.0f) {
                Blend(x, y, c, v);
            }
        }
    }
}

void Canvas::Fill(Rgba c) {
    std::fill(m_pixels.begin(), m_pixels.end(), c);
}

// Coverage is the exact overlap of the unit pixel square with the rectangle: for x0 = 10.25, pixel
// 10 (centre 10.5) is covered 0.75 across.
void Canvas::FillRect(float x0, float y0, float x1, float y1, Rgba c) {
    Shade(static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)),
          static_cast<int>(std::ceil(x1)), static_cast<int>(std::ceil(y1)), c,
          [&](float px, float py) {
              float cx = Clamp01(std::min(px + 0.5f, x1) - std::max(px - 0.5f, x0));
              float cy = Clamp01(std::min(py + 0.5f, y1) - std::max(py - 0.5f, y0));
              return cx * cy;
          });
}

namespace {

// Stops are evenly spaced: with three stops t = 0.75 gives pos 1.5, so stops 1 and 2 are mixed
// half and half. Capping i at size − 2 makes t = 1 use the last segment at fraction 1.
Rgba StopAt(const std::vector<Rgba>& stops, float t) {
    if (stops.size() == 1) {
        return stops[0];
    }
    float pos = Clamp01(t) * static_cast<float>(stops.size() - 1);
    size_t i = std::min(static_cast<size_t>(pos), stops.size() - 2);
    return Mix(stops[i], stops[i + 1], pos - static_cast<float>(i));
}

} // namespace

void Canvas::VerticalGradient(int x0, int y0, int x1, int y1, const std::vector<Rgba>& stops) {
    for (int y = std::max(y0, 0); y < std::min(y1, m_height); ++y) {
        // Each row takes the colour at its centre; the loop only runs when y1 > y0, so the
        // division never sees zero. Full coverage still keeps the stops' own alpha.
        Rgba c = StopAt(stops, (y - y0 + 0.5f) / static_cast<float>(y1 - y0));
        for (int x = std::max(x0, 0); x < std::min(x1, m_width); ++x) {
            Blend(x, y, c, 1.0f);
        }
    }
}

void Canvas::HorizontalGradient(int x0, int y0, int x1, int y1, const std::vector<Rgba>& stops) {
    for (int x = std::max(x0, 0); x < std::min(x1, m_width); ++x) {
        Rgba c = StopAt(stops, (x - x0 + 0.5f) / static_cast<float>(x1 - x0));
        for (int y = std::max(y0, 0); y < std::min(y1, m_height); ++y) {
            Blend(x, y, c, 1.0f);
        }
    }
}

// Strength falls off as the square of the remaining distance: 1 at the centre, 0.25 at half the
// radius and 0 from the radius outward.
void Canvas::Glow(float cx, float cy, float radius, Rgba c) {
    Shade(static_cast<int>(cx - radius), static_cast<int>(cy - radius),
          static_cast<int>(cx + radius) + 1, static_cast<int>(cy + radius) + 1, c,
          [&](float px, float py) {
              float t = 1.0f - std::hypot(px - cx, py - cy) / radius;
              return t > 0.0f ? t * t : 0.0f;
          });
}

void Canvas::FillEllipse(float cx, float cy, float rx, float ry, Rgba c) {
    // The box is padded by one to two pixels so the half-pixel soft edge is not cut off.
    Shade(static_cast<int>(cx - rx) - 1, static_cast<int>(cy - ry) - 1,
          static_cast<int>(cx + rx) + 2, static_cast<int>(cy + ry) + 2, c, [&](float px, float py) {
              return Clamp01(0.5f - EllipseDistance(px - cx, py - cy, rx, ry));
          });
}

void Canvas::StrokeEllipse(float cx, float cy, float rx, float ry, float width, Rgba c) {
    Shade(static_cast<int>(cx - rx - width) - 1, static_cast<int>(cy - ry - width) - 1,
          static_cast<int>(cx + rx + width) + 2, static_cast<int>(cy + ry + width) + 2, c,
          [&](float px, float py) {
              // Full coverage within width / 2 of the outline on either side, fading to zero over
              // the next pixel, so the stroke is centred on the ellipse's edge.
              float d = std::fabs(EllipseDistance(px - cx, py - cy, rx, ry));
              return Clamp01(width / 2 + 0.5f - d);
          });
}

void Canvas::FillRoundRect(float x0, float y0, float x1, float y1, float radius, Rgba c) {
    float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    // The corner radius is capped at half the shorter side, so an oversized radius gives fully
    // rounded ends instead of a broken shape.
    float r = std::min({radius, hx, hy});
    Shade(static_cast<int>(x0) - 1, static_cast<int>(y0) - 1, static_cast<int>(x1) + 2,
          static_cast<int>(y1) + 2, c, [&](float px, float py) {
              // The pixel is moved into the rectangle's centred frame before the distance is
              // taken.
              return Clamp01(0.5f - RoundRectDistance(px - x0 - hx, py - y0 - hy, hx, hy, r));
          });
}

void Canvas::StrokeRoundRect(float x0, float y0, float x1, float y1, float radius, float width,
                             Rgba c) {
    float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    float r = std::min({radius, hx, hy});
    Shade(static_cast<int>(x0 - width) - 1, static_cast<int>(y0 - width) - 1,
          static_cast<int>(x1 + width) + 2, static_cast<int>(y1 + width) + 2, c,
          [&](float px, float py) {
              float d = std::fabs(RoundRectDistance(px - x0 - hx, py - y0 - hy, hx, hy, r));
              return Clamp01(width / 2 + 0.5f - d);
          });
}

// Scanline fill with four sample rows per pixel row, filling between pairs of sorted edge
// crossings (even-odd rule). Each sample row adds its exact horizontal overlap divided by 4, and
// each pixel row is blended once with the summed coverage.
void Canvas::FillPolygon(const std::vector<PointF>& pts, Rgba c) {
    if (pts.size() < 3) {
        return;
    }
    float minY = pts[0].y, maxY = pts[0].y;
    for (const PointF& p : pts) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    int y0 = std::max(0, static_cast<int>(std::floor(minY)));
    int y1 = std::min(m_height, static_cast<int>(std::ceil(maxY)) + 1);
    std::vector<float> row(static_cast<size_t>(m_width) + 1);
    std::vector<float> xs;
    constexpr int kSub = 4;
    for (int y = y0; y < y1; ++y) {
        std::fill(row.begin(), row.end(), 0.0f);
        for (int s = 0; s < kSub; ++s) {
            float sy = y + (s + 0.5f) / kSub;
            xs.clear();
            for (size_t i = 0; i < pts.size(); ++i) {
                PointF a = pts[i], b = pts[(i + 1) % pts.size()];
                // The half-open test counts a vertex shared by two edges once and skips horizontal
                // edges, so b.y − a.y is never zero in the division.
                if ((a.y <= sy) != (b.y <= sy)) {
                    xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
                }
            }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                float a = std::clamp(xs[i], 0.0f, static_cast<float>(m_width));
                float b = std::clamp(xs[i + 1], 0.0f, static_cast<float>(m_width));
                // For a span from 2.5 to 4.25, pixel 2 gets 0.5, pixel 3 gets 1 and pixel 4 gets
                // 0.25, each divided by 4.
                for (int x = static_cast<int>(a); x < m_width && x < b; ++x) {
                    row[x] += (std::min(b, x + 1.0f) - std::max(a, static_cast<float>(x))) / kSub;
                }
            }
        }
        for (int x = 0; x < m_width; ++x) {
            if (row[x] > 0.0f) {
                Blend(x, y, c, row[x]);
            }
        }
    }
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, Rgba c) {
    float dx = x1 - x0, dy = y1 - y0;
    // The floor on the squared length keeps a zero-length line from dividing by zero; it then
    // draws a round dot.
    float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    float h = width / 2;
    Shade(static_cast<int>(std::min(x0, x1) - h) - 1, static_cast<int>(std::min(y0, y1) - h) - 1,
          static_cast<int>(std::max(x0, x1) + h) + 2, static_cast<int>(std::max(y0, y1) + h) + 2, c,
          [&](float px, float py) {
              // Projecting onto the segment and clamping t to 0..1 measures distance to the
              // nearest point of the segment, which gives the line round caps.
              float t = Clamp01(((px - x0) * dx + (py - y0) * dy) / len2);
              float d = std::hypot(px - x0 - t * dx, py - y0 - t * dy);
              return Clamp01(h + 0.5f - d);
          });
}

// Each source pixel is blended with its own alpha scaled by `opacity`; transparent source pixels
// are skipped, and pixels landing outside this canvas are dropped by Blend.
void Canvas::Draw(const Canvas& src, int dx, int dy, float opacity) {
    for (int y = 0; y < src.m_height; ++y) {
        for (int x = 0; x < src.m_width; ++x) {
            Rgba s = src.At(x, y);
            if (s.a != 0) {
                Blend(x + dx, y + dy, s, opacity);
            }
        }
    }
}

void Canvas::DropShadow(const Canvas& layer, int dx, int dy, int radius, float opacity) {
    // Three blur passes of radius r can spread alpha up to 3r beyond the layer, so the work buffer
    // is padded by that much on every side.
    int pad = radius * 3;
    int w = layer.m_width + 2 * pad, h = layer.m_height + 2 * pad;
    std::vector<float> a(static_cast<size_t>(w) * h, 0.0f);
    for (int y = 0; y < layer.m_height; ++y) {
        for (int x = 0; x < layer.m_width; ++x) {
            a[static_cast<size_t>(y + pad) * w + x + pad] = layer.At(x, y).a / 255.0f;
        }
    }
    // Three box blurs in a row approximate a Gaussian; a radius of 0 skips them and gives a
    // hard-edged shadow.
    for (int pass = 0; pass < 3 && radius > 0; ++pass) {
        BoxBlur(a, w, h, radius, true);
        BoxBlur(a, w, h, radius, false);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float v = a[static_cast<size_t>(y) * w + x] * opacity;
            // Near-zero shadow values are not blended, which saves work over the padded area.
            if (v > 0.002f) {
                Blend(x - pad + dx, y - pad + dy, {0, 0, 0, 255}, v);
            }
        }
    }
}

// Mask bytes act as coverage, 255 being full; zero bytes are skipped.
void Canvas::DrawCoverage(const Coverage& mask, int dx, int dy, Rgba c) {
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            uint8_t v = mask.values[static_cast<size_t>(y) * mask.width + x];
            if (v != 0) {
                Blend(x + dx, y + dy, c, v / 255.0f);
            }
        }
    }
}

// Source pixels outside this canvas are left as the new canvas holds them.
Canvas Canvas::Crop(int x, int y, int width, int height) const {
    Canvas out(width, height);
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            int sx = x + i, sy = y + j;
            if (sx >= 0 && sy >= 0 && sx < m_width && sy < m_height) {
                out.Set(i, j, At(sx, sy));
            }
        }
    }
    return out;
}

Canvas Canvas::Scaled(int width, int height) const {
    Canvas out(width, height);
    // fx and fy are source pixels per output pixel; each output pixel averages its source block of
    // at least one pixel, so 800 → 200 averages 4 × 4 blocks and enlarging repeats pixels.
    float fx = static_cast<float>(m_width) / width, fy = static_cast<float>(m_height) / height;
    for (int j = 0; j < height; ++j) {
        int sy0 = static_cast<int>(j * fy), sy1 = std::max(sy0 + 1, static_cast<int>((j + 1) * fy));
        for (int i = 0; i < width; ++i) {
            int sx0 = static_cast<int>(i * fx);
            int sx1 = std::max(sx0 + 1, static_cast<int>((i + 1) * fx));
            float r = 0, g = 0, b = 0, a = 0;
            for (int y = sy0; y < std::min(sy1, m_height); ++y) {
                for (int x = sx0; x < std::min(sx1, m_width); ++x) {
                    Rgba p = At(x, y);
                    float pa = p.a / 255.0f;
                    // Colours are weighted by alpha so transparent pixels lend no colour, while
                    // alpha is averaged over the whole block: two opaque whites and two
                    // transparent pixels give white at alpha 127.5, rounded to 128.
                    r += p.r * pa, g += p.g * pa, b += p.b * pa, a += pa;
                }
            }
            // A block with no visible pixel leaves the output pixel as constructed.
            if (a > 0) {
                int n = (std::min(sy1, m_height) - sy0) * (std::min(sx1, m_width) - sx0);
                out.Set(i, j, {ToByte(r / a), ToByte(g / a), ToByte(b / a), ToByte(a / n * 255)});
            }
        }
    }
    return out;
}

} // namespace velmor::mksample
