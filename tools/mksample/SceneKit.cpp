/*
 * Paints scene elements onto a Canvas and provides two whole-picture filters. All variety comes
 * from Noise01, a stateless hash of a seed and an index, so the same arguments always give the
 * same pixels. A helper that needs several independent values takes them from seed, seed + 1, seed
 * + 2 and so on. Elements are painted in call order, each covering what lies beneath, so callers
 * draw back to front. SoftFocus and Vignette change the pixels already on the canvas in place.
 */
#include "SceneKit.h"

#include <algorithm>
#include <cmath>

namespace velmor::mksample {

namespace {

constexpr float kPi = 3.14159265f;

// A box blur along rows or columns that repeats the edge pixels, so borders stay bright.
void BoxBlurClamped(std::vector<float>& v, int w, int h, int r, bool rows) {
    // n is the length of a line along the blur and lines the number of lines; a pixel sits at v[y
    // * w + x] either way.
    int n = rows ? w : h, lines = rows ? h : w;
    std::vector<float> line(static_cast<size_t>(n));
    for (int l = 0; l < lines; ++l) {
        // Indices past either end are clamped to the edge pixel; returning a reference lets the
        // same lambda read and write.
        auto at = [&](int i) -> float& {
            i = std::clamp(i, 0, n - 1);
            return rows ? v[static_cast<size_t>(l) * w + i] : v[static_cast<size_t>(i) * w + l];
        };
        float sum = 0;
        for (int i = -r; i <= r; ++i) {
            sum += at(i);
        }
        for (int i = 0; i < n; ++i) {
            line[i] = sum / static_cast<float>(2 * r + 1);
            sum += at(i + r + 1) - at(i - r);
        }
        // Results are written back only after the whole line is done, because the sliding sum
        // still reads original values ahead of i.
        for (int i = 0; i < n; ++i) {
            at(i) = line[i];
        }
    }
}

} // namespace

// Mixes seed and index with wrapping 32-bit multiplies and shifts, then divides the top 24 bits by
// 2^24, which gives a value in [0, 1) that never reaches 1; 24 bits fit a float exactly.
float Noise01(uint32_t seed, int index) {
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(index) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return static_cast<float>(h >> 8) / 16777216.0f;
}

// Covers the full width from the top down to bottom; rows below it are untouched.
void Sky(Canvas& c, int bottom, const std::vector<Rgba>& stops) {
    c.VerticalGradient(0, 0, c.Width(), bottom, stops);
}

// Star i takes indices 3i, 3i + 1 and 3i + 2 of one stream for x, y and size, and its tint from
// the seed + 7 stream. The radius runs from 0.45 at s = 0 to 1.55 at s = 1; because s is squared,
// most stars stay small. Only stars with s above 0.93 get a halo.
void Stars(Canvas& c, int x0, int y0, int x1, int y1, int count, uint32_t seed, float brightness) {
    for (int i = 0; i < count; ++i) {
        float x = x0 + Noise01(seed, i * 3) * (x1 - x0);
        float y = y0 + Noise01(seed, i * 3 + 1) * (y1 - y0);
        float s = Noise01(seed, i * 3 + 2);
        float r = 0.45f + s * s * 1.1f;
        Rgba tint = Mix({255, 255, 255, 255}, {200, 220, 255, 255}, Noise01(seed + 7, i));
        if (s > 0.93f) {
            c.Glow(x, y, r * 6, WithAlpha(tint, static_cast<int>(90 * brightness)));
        }
        c.FillEllipse(x, y, r, r,
                      WithAlpha(tint, static_cast<int>(255 * brightness * (0.5f + s / 2))));
    }
}

void MilkyWay(Canvas& c, float x0, float y0, float x1, float y1, float width, uint32_t seed) {
    float len = std::hypot(x1 - x0, y1 - y0);
    // (nx, ny) is the unit normal of the band's direction and pushes points sideways.
    float nx = -(y1 - y0) / len, ny = (x1 - x0) / len;
    // Glows at t = 0, 1/25, ..., 1, each shifted sideways by up to a quarter of width, form the
    // hazy core.
    for (int i = 0; i < 26; ++i) {
        float t = i / 25.0f;
        float off = (Noise01(seed, i) - 0.5f) * width * 0.5f;
        c.Glow(x0 + (x1 - x0) * t + nx * off, y0 + (y1 - y0) * t + ny * off, width,
               {190, 200, 255, 26});
    }
    for (int i = 0; i < 700; ++i) {
        float t = Noise01(seed + 1, i);
        // Two uniform values minus 1 give a value in (-1, 1) that clusters near 0, so the dots
        // crowd the band's centre and thin out towards ±width.
        float off = (Noise01(seed + 2, i) + Noise01(seed + 3, i) - 1.0f) * width;
        float r = 0.35f + Noise01(seed + 4, i) * 0.5f;
        c.FillEllipse(x0 + (x1 - x0) * t + nx * off, y0 + (y1 - y0) * t + ny * off, r, r,
                      {235, 240, 255, static_cast<uint8_t>(90 + 120 * Noise01(seed + 5, i))});
    }
}

// The two glows form the halo before the disc; the three slightly darker ellipses, placed at
// fractions of r, mark the surface.
void Moon(Canvas& c, float cx, float cy, float r) {
    c.Glow(cx, cy, r * 5, {200, 215, 255, 60});
    c.Glow(cx, cy, r * 2.2f, {230, 235, 255, 90});
    c.FillEllipse(cx, cy, r, r, {250, 248, 232, 255});
    c.FillEllipse(cx - r * 0.3f, cy - r * 0.2f, r * 0.22f, r * 0.18f, {226, 224, 208, 255});
    c.FillEllipse(cx + r * 0.35f, cy + r * 0.25f, r * 0.16f, r * 0.16f, {230, 228, 212, 255});
    c.FillEllipse(cx + r * 0.05f, cy + r * 0.45f, r * 0.12f, r * 0.1f, {228, 226, 210, 255});
}

void SchoolBuilding(Canvas& c, float x, float baseY, float w, float h, Rgba wall, Rgba window,
                    float litShare, uint32_t seed) {
    float top = baseY - h;
    c.FillRect(x, top, x + w, baseY, wall);
    // The roof slab overhangs the wall by 4 pixels on each side.
    c.FillRect(x - 4, top - 6, x + w + 4, top + 2, Mix(wall, {0, 0, 0, 255}, 0.3f));
    // Window cells are about 46 wide and 52 high, with at least one each way, so w = 300 gives 6
    // columns of 50.
    int cols = std::max(1, static_cast<int>(w / 46));
    int rows = std::max(1, static_cast<int>(h / 52));
    float cw = w / cols, rh = h / rows;
    int n = 0;
    for (int r = 0; r < rows; ++r) {
        for (int k = 0; k < cols; ++k, ++n) {
            float wx = x + k * cw + cw * 0.18f, wy = top + r * rh + rh * 0.22f;
            float ww = cw * 0.64f, wh = rh * 0.5f;
            // n numbers windows row by row, so each has its own noise value, and about litShare of
            // them are lit.
            bool lit = Noise01(seed, n) < litShare;
            Rgba glass = lit ? Rgba{255, 214, 140, 255} : window;
            if (lit) {
                c.Glow(wx + ww / 2, wy + wh / 2, ww, {255, 200, 120, 50});
            }
            c.FillRect(wx, wy, wx + ww, wy + wh, glass);
            c.FillRect(wx + ww / 2 - 1, wy, wx + ww / 2 + 1, wy + wh,
                       Mix(wall, {0, 0, 0, 255}, 0.4f));
        }
        c.FillRect(x, top + (r + 1) * rh - 2, x + w, top + (r + 1) * rh,
                   Mix(wall, {0, 0, 0, 255}, 0.2f));
    }
}

void Tree(Canvas& c, float x, float baseY, float size, Rgba leaves, Rgba trunk) {
    // The trunk narrows from 0.14 size at the base to 0.08 size at 0.6 size up.
    c.FillPolygon({{x - size * 0.07f, baseY},
                   {x + size * 0.07f, baseY},
                   {x + size * 0.04f, baseY - size * 0.6f},
                   {x - size * 0.04f, baseY - size * 0.6f}},
                  trunk);
    Rgba dark = Mix(leaves, {0, 0, 0, 255}, 0.25f);
    Rgba light = Mix(leaves, {255, 255, 255, 255}, 0.12f);
    // Each blob is an x offset, a y offset (negative is up) and a radius, all in units of size.
    const float blobs[][3] = {{-0.25f, -0.6f, 0.28f},
                              {0.25f, -0.62f, 0.27f},
                              {0.0f, -0.85f, 0.3f},
                              {-0.12f, -1.05f, 0.22f},
                              {0.15f, -1.0f, 0.22f}};
    for (const auto& b : blobs) {
        c.FillEllipse(x + b[0] * size, baseY + b[1] * size, b[2] * size, b[2] * size * 0.9f, dark);
    }
    // The lighter pass is smaller and shifted up and left, so the dark first pass shows as shade
    // on the lower right.
    for (const auto& b : blobs) {
        c.FillEllipse(x + b[0] * size - size * 0.04f, baseY + b[1] * size - size * 0.05f,
                      b[2] * size * 0.75f, b[2] * size * 0.65f, leaves);
    }
    c.FillEllipse(x - size * 0.1f, baseY - size * 1.02f, size * 0.1f, size * 0.08f, light);
}

void Lantern(Canvas& c, float cx, float cy, float size, Rgba colour) {
    c.Glow(cx, cy, size * 2.2f, WithAlpha(Mix(colour, {255, 220, 150, 255}, 0.5f), 90));
    c.Line(cx, cy - size * 0.9f, cx, cy - size * 0.55f, 1.5f, {40, 30, 30, 255});
    c.FillEllipse(cx, cy, size * 0.45f, size * 0.6f, colour);
    c.FillEllipse(cx - size * 0.08f, cy - size * 0.1f, size * 0.22f, size * 0.35f,
                  WithAlpha(Mix(colour, {255, 255, 220, 255}, 0.6f), 200));
    for (int i = -1; i <= 1; ++i) {
        c.Line(cx - size * 0.42f, cy + i * size * 0.22f, cx + size * 0.42f, cy + i * size * 0.22f,
               1.0f, WithAlpha(Mix(colour, {0, 0, 0, 255}, 0.4f), 120));
    }
    c.FillRect(cx - size * 0.22f, cy - size * 0.66f, cx + size * 0.22f, cy - size * 0.54f,
               {50, 35, 30, 255});
    c.FillRect(cx - size * 0.22f, cy + size * 0.54f, cx + size * 0.22f, cy + size * 0.66f,
               {50, 35, 30, 255});
}

void LanternString(Canvas& c, PointF a, PointF b, float sag, int count, float size,
                   const std::vector<Rgba>& colours) {
    // The cord is the line from a to b plus sag * 4t(1 - t), which is 0 at both ends and exactly
    // sag at t = 0.5; with sag 20 the middle hangs 20 pixels low.
    auto at = [&](float t) {
        return PointF{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t + sag * 4 * t * (1 - t)};
    };
    for (int i = 0; i < 40; ++i) {
        PointF p = at(i / 40.0f), q = at((i + 1) / 40.0f);
        c.Line(p.x, p.y, q.x, q.y, 1.5f, {30, 25, 30, 230});
    }
    for (int i = 0; i < count; ++i) {
        // Lanterns sit at the centres of count equal parts of the cord, 0.9 size below it, with
        // colours repeating in order.
        PointF p = at((i + 0.5f) / count);
        Lantern(c, p.x, p.y + size * 0.9f, size, colours[i % colours.size()]);
    }
}

void TownLights(Canvas& c, float top, float bottom, uint32_t seed) {
    float x = 0;
    // Buildings 30 to 90 wide are laid from x = 0 until one reaches the right edge, so the last
    // may overrun it; each is 30% to 100% of the band's height.
    for (int i = 0; x < c.Width(); ++i) {
        float w = 30 + Noise01(seed, i) * 60;
        float h = (bottom - top) * (0.3f + Noise01(seed + 1, i) * 0.7f);
        c.FillRect(x, bottom - h, x + w + 1, bottom, {16, 18, 36, 255});
        // About one light cell per 140 square pixels of wall, 35% of them lit; i * 97 + k gives
        // each building its own run of indices.
        for (int k = 0; k < static_cast<int>(w * h / 140); ++k) {
            if (Noise01(seed + 2, i * 97 + k) < 0.35f) {
                float lx = x + 3 + Noise01(seed + 3, i * 97 + k) * (w - 6);
                float ly = bottom - h + 4 + Noise01(seed + 4, i * 97 + k) * (h - 8);
                c.FillRect(lx, ly, lx + 2, ly + 2, {255, 210, 130, 220});
            }
        }
        x += w;
    }
    c.FillRect(0, bottom, static_cast<float>(c.Width()), static_cast<float>(c.Height()),
               {12, 12, 28, 255});
}

void WireFence(Canvas& c, float x0, float y0, float x1, float y1, float cell, Rgba colour) {
    float h = y1 - y0;
    // Starting h left of x0 lets diagonals that enter through the left edge reach into the fence.
    // Each 45-degree line has its ends moved along it to fit x0..x1. One set runs down to the
    // right from y0 and the other up to the right from y1, so they cross into a mesh.
    for (float x = x0 - h; x < x1; x += cell) {
        float a0 = std::max(x, x0), b0 = std::min(x + h, x1);
        if (a0 < b0) {
            c.Line(a0, y0 + (a0 - x), b0, y0 + (b0 - x), 1.6f, colour);
        }
        float a1 = std::max(x, x0), b1 = std::min(x + h, x1);
        if (a1 < b1) {
            c.Line(a1, y1 - (a1 - x), b1, y1 - (b1 - x), 1.6f, colour);
        }
    }
    c.FillRect(x0, y0 - 4, x1, y0 + 2, Mix(colour, {0, 0, 0, 255}, 0.3f));
    for (float x = x0; x < x1; x += cell * 4) {
        c.FillRect(x, y0 - 4, x + 6, y1, Mix(colour, {0, 0, 0, 255}, 0.3f));
    }
}

void SkyWindow(Canvas& c, float x0, float y0, float x1, float y1, const std::vector<Rgba>& sky,
               Rgba frame) {
    // The gradient is painted on a canvas the size of the pane so it spans exactly y0..y1, then
    // placed at the truncated integer corner.
    Canvas glass(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    glass.VerticalGradient(0, 0, glass.Width(), glass.Height(), sky);
    c.Draw(glass, static_cast<int>(x0), static_cast<int>(y0));
    // The frame is a 28th of the width thick, at least 3, and the cross bars through the centre
    // use the same thickness.
    float t = std::max(3.0f, (x1 - x0) / 28);
    c.StrokeRoundRect(x0, y0, x1, y1, 2, t * 2, frame);
    c.FillRect((x0 + x1) / 2 - t / 2, y0, (x0 + x1) / 2 + t / 2, y1, frame);
    c.FillRect(x0, (y0 + y1) / 2 - t / 2, x1, (y0 + y1) / 2 + t / 2, frame);
}

void RoomBox(Canvas& c, int floorY, Rgba wallTop, Rgba wallBottom, Rgba floorNear, Rgba floorFar) {
    c.VerticalGradient(0, 0, c.Width(), floorY, {wallTop, wallBottom});
    c.VerticalGradient(0, floorY, c.Width(), c.Height(), {floorFar, floorNear});
    c.FillRect(0, floorY - 6, static_cast<float>(c.Width()), static_cast<float>(floorY),
               Mix(wallBottom, {0, 0, 0, 255}, 0.35f));
    float cx = c.Width() / 2.0f;
    // 21 board lines start 30 apart at floorY and end 140 apart at the bottom, centred, so they
    // fan out towards the viewer.
    for (int i = -10; i <= 10; ++i) {
        c.Line(cx + i * 30.0f, static_cast<float>(floorY), cx + i * 140.0f,
               static_cast<float>(c.Height()), 1.2f,
               WithAlpha(Mix(floorFar, {0, 0, 0, 255}, 0.4f), 90));
    }
}

// Every length is in units of s: the body is 310 s long, the legs sit at 8%, 55% and 92% of 300 s,
// and the keyboard reaches 36 s left of x with eight black keys 5 s apart.
void GrandPiano(Canvas& c, float x, float y, float s, Rgba body) {
    Rgba edge = Mix(body, {255, 255, 255, 255}, 0.25f);
    // legs
    for (float lx : {0.08f, 0.55f, 0.92f}) {
        c.FillRect(x + lx * 300 * s - 5 * s, y + 40 * s, x + lx * 300 * s + 5 * s, y + 150 * s,
                   body);
    }
    // lid up, body, keyboard
    c.FillPolygon({{x + 20 * s, y - 10 * s},
                   {x + 250 * s, y - 130 * s},
                   {x + 290 * s, y - 110 * s},
                   {x + 300 * s, y}},
                  Mix(body, {255, 255, 255, 255}, 0.08f));
    c.Line(x + 150 * s, y - 5 * s, x + 250 * s, y - 125 * s, 3 * s, edge);
    c.FillRoundRect(x, y - 12 * s, x + 310 * s, y + 46 * s, 18 * s, body);
    c.StrokeRoundRect(x, y - 12 * s, x + 310 * s, y + 46 * s, 18 * s, 2 * s, edge);
    c.FillRect(x - 36 * s, y + 10 * s, x + 4 * s, y + 30 * s, {236, 232, 220, 255});
    for (int k = 0; k < 8; ++k) {
        c.FillRect(x - 34 * s + k * 5 * s, y + 10 * s, x - 32 * s + k * 5 * s, y + 20 * s,
                   {20, 20, 24, 255});
    }
}

void Bookshelf(Canvas& c, float x0, float y0, float x1, float y1, uint32_t seed) {
    Rgba wood{92, 58, 34, 255};
    c.FillRect(x0, y0, x1, y1, Mix(wood, {0, 0, 0, 255}, 0.35f));
    // One shelf per 70 pixels of height, at least one. Books fill each shelf from the left until
    // within 12 pixels of the right side and are clipped 8 pixels from it; n runs on across
    // shelves, so no two books share noise values.
    int shelves = std::max(1, static_cast<int>((y1 - y0) / 70));
    float sh = (y1 - y0) / shelves;
    int n = 0;
    for (int s = 0; s < shelves; ++s) {
        float base = y0 + (s + 1) * sh - 8;
        for (float x = x0 + 8; x < x1 - 12; ++n) {
            float w = 8 + Noise01(seed, n) * 10;
            float h = sh * (0.55f + Noise01(seed + 1, n) * 0.3f);
            const Rgba spines[] = {{120, 40, 40, 255},  {40, 70, 110, 255}, {60, 100, 60, 255},
                                   {150, 120, 60, 255}, {90, 60, 100, 255}, {170, 160, 140, 255}};
            Rgba col = spines[static_cast<int>(Noise01(seed + 2, n) * 6)];
            c.FillRect(x, base - h, std::min(x + w, x1 - 8), base, col);
            // A faint band crosses each spine between 75% and 80% of its height.
            c.FillRect(x, base - h * 0.8f, std::min(x + w, x1 - 8), base - h * 0.75f,
                       WithAlpha({230, 210, 150, 255}, 120));
            x += w + 1;
        }
        c.FillRect(x0, base, x1, base + 8, wood);
    }
    c.FillRect(x0, y0, x0 + 8, y1, wood);
    c.FillRect(x1 - 8, y0, x1, y1, wood);
}

void Silhouette(Canvas& c, float cx, float baseY, float h, Rgba colour) {
    // The head's radius is 0.13 h; the rounded body reaches 0.2 h below baseY.
    float head = h * 0.13f;
    c.FillEllipse(cx, baseY - h + head, head * 0.85f, head, colour);
    c.FillRoundRect(cx - h * 0.2f, baseY - h + head * 1.9f, cx + h * 0.2f, baseY + h * 0.2f,
                    h * 0.12f, colour);
}

void Firework(Canvas& c, float cx, float cy, float r, Rgba inner, Rgba outer, uint32_t seed) {
    c.Glow(cx, cy, r * 1.6f, WithAlpha(inner, 60));
    // 48 evenly spaced rays, each turned by up to 0.05 radians and 75% to 100% of r long, start
    // 0.2 r from the centre; each end is lowered by 8% of the length, so the burst droops.
    int rays = 48;
    for (int i = 0; i < rays; ++i) {
        float a = 2 * kPi * i / rays + Noise01(seed, i) * 0.05f;
        float len = r * (0.75f + Noise01(seed + 1, i) * 0.25f);
        float ex = cx + std::cos(a) * len, ey = cy + std::sin(a) * len + len * 0.08f;
        c.Line(cx + std::cos(a) * r * 0.2f, cy + std::sin(a) * r * 0.2f, ex, ey, 1.4f,
               WithAlpha(inner, 150));
        c.Glow(ex, ey, 7, WithAlpha(outer, 200));
        c.FillEllipse(ex, ey, 1.8f, 1.8f, Mix(outer, {255, 255, 255, 255}, 0.5f));
    }
    c.Glow(cx, cy, r * 0.3f, WithAlpha({255, 255, 230, 255}, 160));
}

void LightBeam(Canvas& c, const std::vector<PointF>& shape, Rgba colour) {
    // The shape is painted on a transparent layer and passed through DropShadow. Only the
    // resulting alpha is used, as the weight for blending colour into c. Each call makes two
    // full-size canvases, and pixels with zero alpha are skipped.
    Canvas layer(c.Width(), c.Height());
    layer.FillPolygon(shape, colour);
    Canvas soft(c.Width(), c.Height());
    soft.DropShadow(layer, 0, 0, 10, 1.0f);
    // The blurred shape's darkness becomes the beam's soft light.
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            uint8_t a = soft.At(x, y).a;
            if (a != 0) {
                c.Blend(x, y, colour, a / 255.0f);
            }
        }
    }
}

void Sparkle(Canvas& c, float cx, float cy, float r, Rgba colour) {
    c.Glow(cx, cy, r * 1.8f, WithAlpha(colour, 90));
    // Four tips at distance r and four inner corners at 0.22 r on the diagonals make a
    // four-pointed star.
    c.FillPolygon({{cx, cy - r},
                   {cx + r * 0.22f, cy - r * 0.22f},
                   {cx + r, cy},
                   {cx + r * 0.22f, cy + r * 0.22f},
                   {cx, cy + r},
                   {cx - r * 0.22f, cy + r * 0.22f},
                   {cx - r, cy},
                   {cx - r * 0.22f, cy - r * 0.22f}},
                  colour);
}

void SoftFocus(Canvas& c, int radius) {
    Canvas out(c.Width(), c.Height());
    // Colour goes into float planes so the repeated blur passes do not round to whole values
    // between them.
    std::vector<float> ch[3];
    for (int k = 0; k < 3; ++k) {
        ch[k].resize(static_cast<size_t>(c.Width()) * c.Height());
    }
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            Rgba p = c.At(x, y);
            size_t i = static_cast<size_t>(y) * c.Width() + x;
            ch[0][i] = p.r, ch[1][i] = p.g, ch[2][i] = p.b;
        }
    }
    for (auto& v : ch) {
        // Each pass blurs rows, then columns; the second pass gives a smoother falloff than a
        // single box.
        for (int pass = 0; pass < 2; ++pass) {
            BoxBlurClamped(v, c.Width(), c.Height(), radius, true);
            BoxBlurClamped(v, c.Width(), c.Height(), radius, false);
        }
    }
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            size_t i = static_cast<size_t>(y) * c.Width() + x;
            auto b = [](float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 255.0f)); };
            // Values are clamped to 0..255 and truncated; alpha is copied unchanged.
            c.Set(x, y, {b(ch[0][i]), b(ch[1][i]), b(ch[2][i]), c.At(x, y).a});
        }
    }
}

void Vignette(Canvas& c, float strength) {
    float cx = c.Width() / 2.0f, cy = c.Height() / 2.0f;
    float rmax = std::hypot(cx, cy);
    for (int y = 0; y < c.Height(); ++y) {
        for (int x = 0; x < c.Width(); ++x) {
            // d is 0 at the centre and 1 at the corners.
            float d = std::hypot(x - cx, y - cy) / rmax;
            // The darkening rises from 0 at d = 0.55 to 1 at d = 1 and is squared, so at d =
            // 0.775, v = 0.5 and the weight is 0.25 * strength; pixels nearer the centre are
            // untouched.
            float v = std::clamp((d - 0.55f) / 0.45f, 0.0f, 1.0f);
            if (v > 0) {
                c.Blend(x, y, {0, 0, 10, 255}, v * v * strength);
            }
        }
    }
}

} // namespace velmor::mksample
