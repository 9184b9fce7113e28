/*
 * Paints the emblem as a raster picture at any size and writes the same design as SVG text, both
 * scaled from the unit-square proportions below. WriteIcons encodes three PNG sizes through the
 * picture encoder and then the SVG, stopping at the first file that fails.
 */
#include "Icon.h"

#include "PictureEncoder.h"
#include "SceneKit.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace velmor::mksample {

namespace {

// The emblem's proportions in a unit square, shared by the picture and the SVG.
constexpr float kTileRadius = 0.18f; // the tile's rounded corners
constexpr float kRing = 0.38f;       // the ring's radius
constexpr float kRingWidth = 0.03f;
constexpr float kStar = 0.28f;  // the star's points from the centre
// With kStar 0.28 the waist corners sit 0.28 × 0.22 = 0.0616 from the centre on each axis.
constexpr float kWaist = 0.22f; // the star's waist, as a share of its points
constexpr Rgba kNight{16, 20, 52, 255};
constexpr Rgba kDeepNight{4, 6, 20, 255};
constexpr Rgba kGold{242, 206, 132, 255};

} // namespace

Canvas PaintIcon(int size) {
    const float s = static_cast<float>(size);
    Canvas c(size, size);
    // The outer tile covers the whole square; the inner one is inset by 4% on each side with a
    // slightly smaller corner radius, leaving a deep-night rim.
    c.FillRoundRect(0, 0, s, s, kTileRadius * s, kDeepNight);
    c.FillRoundRect(s * 0.04f, s * 0.04f, s * 0.96f, s * 0.96f, kTileRadius * s * 0.9f, kNight);
    c.Glow(s / 2, s / 2, s * 0.45f, {120, 140, 255, 70});
    Sparkle(c, s / 2, s / 2, kStar * s, kGold);
    // The ring width is kept at least one pixel: 1.44 at size 48, 7.68 at 256.
    c.StrokeEllipse(s / 2, s / 2, kRing * s, kRing * s, std::max(1.0f, kRingWidth * s),
                    WithAlpha(kGold, 220));
    return c;
}

std::string IconSvg() {
    constexpr float kUnit = 256;
    // Scales a unit-square value to the 256 viewBox with two decimals, so kTileRadius 0.18 becomes
    // "46.08".
    auto n = [](float v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", v * kUnit);
        return std::string(text);
    };
    const float c = 0.5f, w = kStar * kWaist;
    std::string star;
    // Eight points round the star, alternating tips at kStar from the centre and waist corners at
    // w on both axes; the first becomes "128.00,56.32".
    const float points[8][2] = {{c, c - kStar}, {c + w, c - w}, {c + kStar, c}, {c + w, c + w},
                                {c, c + kStar}, {c - w, c + w}, {c - kStar, c}, {c - w, c - w}};
    for (const auto& p : points) {
        star += (star.empty() ? "" : " ") + n(p[0]) + "," + n(p[1]);
    }
    // The fills repeat kDeepNight, kNight, the glow colour and kGold in hex, and stroke-opacity
    // 0.86 matches the alpha 220 of the painted ring.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
           "viewBox=\"0 0 256 256\">\n"
           "  <rect width=\"256\" height=\"256\" rx=\"" +
           n(kTileRadius) + "\" fill=\"#040614\"/>\n" + "  <rect x=\"" + n(0.04f) + "\" y=\"" +
           n(0.04f) + "\" width=\"" + n(0.92f) + "\" height=\"" + n(0.92f) + "\" rx=\"" +
           n(kTileRadius * 0.9f) + "\" fill=\"#101434\"/>\n" +
           "  <circle cx=\"128\" cy=\"128\" r=\"" + n(0.45f) +
           "\" fill=\"#788cff\" fill-opacity=\"0.16\"/>\n" + "  <polygon points=\"" + star +
           "\" fill=\"#f2ce84\"/>\n" + "  <circle cx=\"128\" cy=\"128\" r=\"" + n(kRing) +
           "\" fill=\"none\" stroke=\"#f2ce84\" stroke-opacity=\"0.86\" stroke-width=\"" +
           n(kRingWidth) + "\"/>\n" + "</svg>\n";
}

namespace {

bool WriteBytes(const std::string& path, const char* data, size_t size, std::string& error) {
    std::ofstream out(path, std::ios::binary);
    // A stream that failed to open also fails the write, so one check covers opening, writing and
    // flushing.
    if (!out.write(data, static_cast<std::streamsize>(size)) || !out.flush()) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

} // namespace

bool WriteIcons(const std::string& dir, std::string& error) {
    for (int size : {48, 128, 256}) {
        std::vector<uint8_t> png = EncodePicture(PaintIcon(size), PictureFormat::Png, error);
        const std::string path = dir + "/icon-" + std::to_string(size) + ".png";
        // An empty PNG means the encoder has already set error; otherwise WriteBytes sets it.
        if (png.empty() ||
            !WriteBytes(path, reinterpret_cast<const char*>(png.data()), png.size(), error)) {
            return false;
        }
    }
    const std::string svg = IconSvg();
    return WriteBytes(dir + "/icon.svg", svg.data(), svg.size(), error);
}

} // namespace velmor::mksample
