// The pieces the sample game's places are built from: skies, stars, moon, buildings,
// trees, lanterns, rooms and silhouettes. Every "random" choice comes from a hash of a seed
// and an index, so a picture is the same on every run.
#pragma once

#include "Canvas.h"

#include <cstdint>
#include <vector>

namespace velmor::mksample {

// A number in [0, 1) that depends only on the seed and the index.
float Noise01(uint32_t seed, int index);

void Sky(Canvas& c, int bottom, const std::vector<Rgba>& stops);
// `count` stars over the rectangle, a few of them larger with a soft glow.
void Stars(Canvas& c, int x0, int y0, int x1, int y1, int count, uint32_t seed, float brightness);
// A faint band of light and dense small stars from (x0, y0) to (x1, y1).
void MilkyWay(Canvas& c, float x0, float y0, float x1, float y1, float width, uint32_t seed);
void Moon(Canvas& c, float cx, float cy, float r);
// A school block standing on baseY: wall, roof edge, rows of windows (lit ones glow).
void SchoolBuilding(Canvas& c, float x, float baseY, float w, float h, Rgba wall, Rgba window,
                    float litShare, uint32_t seed);
void Tree(Canvas& c, float x, float baseY, float size, Rgba leaves, Rgba trunk);
void Lantern(Canvas& c, float cx, float cy, float size, Rgba colour);
// Lanterns hanging from a sagging string between two points.
void LanternString(Canvas& c, PointF a, PointF b, float sag, int count, float size,
                   const std::vector<Rgba>& colours);
// A dark skyline with lit window dots along the bottom of the picture.
void TownLights(Canvas& c, float top, float bottom, uint32_t seed);
// A diamond wire mesh over the rectangle.
void WireFence(Canvas& c, float x0, float y0, float x1, float y1, float cell, Rgba colour);
// A window with frame and panes showing a sky gradient.
void SkyWindow(Canvas& c, float x0, float y0, float x1, float y1, const std::vector<Rgba>& sky,
               Rgba frame);
// A room's back wall, floor and the perspective lines of the floor boards.
void RoomBox(Canvas& c, int floorY, Rgba wallTop, Rgba wallBottom, Rgba floorNear, Rgba floorFar);
void GrandPiano(Canvas& c, float x, float y, float scale, Rgba body);
void Bookshelf(Canvas& c, float x0, float y0, float x1, float y1, uint32_t seed);
// A person seen from behind or far away as one dark shape.
void Silhouette(Canvas& c, float cx, float baseY, float height, Rgba colour);
void Firework(Canvas& c, float cx, float cy, float r, Rgba inner, Rgba outer, uint32_t seed);
// A soft beam of light, as a translucent polygon with a glow.
void LightBeam(Canvas& c, const std::vector<PointF>& shape, Rgba colour);
// A four-pointed star with a glow, the game's emblem.
void Sparkle(Canvas& c, float cx, float cy, float r, Rgba colour);
// Blurs the whole picture, for the soft-focus backgrounds behind characters.
void SoftFocus(Canvas& c, int radius);
// Darkens the corners.
void Vignette(Canvas& c, float strength);

} // namespace velmor::mksample
