/*
 * Paints each sample-game picture from its asset entry. PaintScene sends credits to Credit and
 * character backgrounds to CharacterBackground, sends names found in the Places table to their
 * painter, and passes anything else to PaintEvent, with a night backdrop as the last resort. Each
 * place painter draws in layers, so later calls cover earlier ones: sky first, then far shapes,
 * then near ones, and often a final Vignette. Character backgrounds copy an already painted place
 * out of `done`, so that place has to be painted before them. Every random detail takes a fixed
 * seed, so each picture comes out the same on every run.
 */
#include "ScenePainter.h"

#include "EventPainter.h"
#include "InterfacePainter.h"
#include "LabelPainter.h"
#include "SceneKit.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velmor::mksample {

namespace {

const Rgba kWhite{255, 255, 255, 255};
// Used as the mix target that darkens wall colours in CorridorShape.
const Rgba kDark{0, 0, 0, 255};

// The festival arch over the gate: two posts, a beam with the sign and paper garlands.
void FestivalGate(Canvas& c, float cx, float baseY, float w, float h, bool halfDown) {
    Rgba post{150, 60, 50, 255}, beam{180, 70, 56, 255};
    c.FillRect(cx - w / 2, baseY - h, cx - w / 2 + 22, baseY, post);
    c.FillRect(cx + w / 2 - 22, baseY - h, cx + w / 2, baseY, post);
    // With halfDown set, only the two posts and one slanted beam piece are drawn. The early return
    // skips the sign, its label and the garland.
    if (halfDown) {
        c.FillPolygon({{cx - w / 2, baseY - h},
                       {cx, baseY - h - 10},
                       {cx + 10, baseY - h + 30},
                       {cx - w / 2 + 10, baseY - h + 60}},
                      beam);
        return;
    }
    // The outer beam reaches 20 px past each post's outer edge. The lighter inset panel carries
    // the centred label.
    c.FillRoundRect(cx - w / 2 - 20, baseY - h - 70, cx + w / 2 + 20, baseY - h + 10, 12, beam);
    c.FillRoundRect(cx - w / 2 + 10, baseY - h - 58, cx + w / 2 - 10, baseY - h - 2, 8,
                    {252, 240, 214, 255});
    LabelStyle s;
    s.height = 34;
    s.align = Align::Centre;
    s.colour = {150, 40, 40, 255};
    DrawLabel(c, "星見台高校 星灯祭", cx, baseY - h - 48, s);
    const Rgba flags[] = {
        {230, 80, 80, 255}, {250, 200, 80, 255}, {90, 160, 220, 255}, {120, 200, 120, 255}};
    // Fourteen pennants spaced (w - 20) / 14 apart, with colours cycling through the four flags.
    // The sine over i / 13 lowers the middle ones: i = 0 and i = 13 sit at the beam line, while i
    // = 6 and 7 hang about 10 px lower, so the string sags.
    for (int i = 0; i < 14; ++i) {
        float x = cx - w / 2 + 10 + i * (w - 20) / 14;
        float y = baseY - h + 14 + 10 * std::sin(i * 3.14159f / 13.0f);
        c.FillPolygon({{x, y}, {x + 20, y}, {x + 10, y + 22}}, flags[i % 4]);
    }
}

void LongShadows(Canvas& c, float y, float length, int count, uint32_t seed) {
    for (int i = 0; i < count; ++i) {
        // Noise01 lies in [0, 1), so each shadow starts somewhere in x [40, 760). Its far edge is
        // pushed `length` px to the right over a 50 px drop, which makes it lean.
        float x = 40 + Noise01(seed, i) * 720;
        c.FillPolygon({{x, y}, {x + 14, y}, {x + 14 + length, y + 50}, {x + length - 10, y + 50}},
                      {60, 30, 40, 70});
    }
}

void GateAfternoon(Canvas& c, bool dawn) {
    // Three sky stops, bluer and pinker for dawn, more orange for the afternoon.
    std::vector<Rgba> sky =
        dawn ? std::vector<Rgba>{{120, 150, 210, 255}, {240, 180, 190, 255}, {255, 214, 150, 255}}
             : std::vector<Rgba>{{90, 110, 180, 255}, {240, 150, 90, 255}, {255, 200, 120, 255}};
    Sky(c, 460, sky);
    // The sun glow sits on the right (x 640) at dawn and on the left (x 160) in the afternoon.
    c.Glow(dawn ? 640.0f : 160.0f, 400, 260,
           dawn ? Rgba{255, 230, 180, 150} : Rgba{255, 190, 110, 160});
    Rgba wall = dawn ? Rgba{200, 190, 200, 255} : Rgba{210, 170, 140, 255};
    SchoolBuilding(c, 140, 430, 520, 180, wall, {120, 140, 170, 255}, 0.0f, 5);
    Tree(c, 90, 470, 150, dawn ? Rgba{70, 110, 80, 255} : Rgba{90, 100, 50, 255},
         {70, 50, 40, 255});
    Tree(c, 730, 480, 170, dawn ? Rgba{60, 100, 75, 255} : Rgba{80, 90, 45, 255},
         {70, 50, 40, 255});
    c.VerticalGradient(0, 430, 800, 600, {{180, 150, 130, 255}, {120, 100, 90, 255}});
    // Two pale strips leave the middle from x 260 to 540 free for the gate.
    c.FillRect(0, 452, 260, 470, {150, 140, 130, 255});
    c.FillRect(540, 452, 800, 470, {150, 140, 130, 255});
    FestivalGate(c, 400, 560, 380, 220, dawn);
    if (dawn) {
        for (int i = 0; i < 5; ++i) { // birds
            float x = 480 + i * 40.0f, y = 90 + (i % 2) * 18.0f;
            c.Line(x - 8, y - 4, x, y, 2, {60, 50, 70, 255});
            c.Line(x, y, x + 8, y - 4, 2, {60, 50, 70, 255});
        }
        // Stars is reused at half brightness in the ground band to speckle it as dew.
        Stars(c, 0, 470, 800, 600, 60, 9, 0.5f); // dew
    } else {
        // Only the afternoon version gets long shadows, fixed by seed 3.
        LongShadows(c, 520, 120, 6, 3);
    }
    Vignette(c, 0.35f);
}

void GateNightDiff(Canvas& c) {
    // A translucent night wash over the whole layer. The three lantern strings share the end
    // points (200, 300) and (600, 300), so they join into one line across the width. The
    // right-hand string swaps the colour order.
    c.Fill({14, 22, 60, 150});
    LanternString(c, {200, 300}, {600, 300}, 40, 9, 20, {{230, 50, 50, 255}, {250, 244, 236, 255}});
    LanternString(c, {0, 250}, {200, 300}, 30, 4, 16, {{230, 50, 50, 255}, {250, 244, 236, 255}});
    LanternString(c, {600, 300}, {800, 250}, 30, 4, 16, {{250, 244, 236, 255}, {230, 50, 50, 255}});
}

void Desk(Canvas& c, float x, float y, float w, float h) {
    c.FillRect(x + 6, y + h, x + 12, y + h + 60, {90, 70, 60, 255});
    c.FillRect(x + w - 12, y + h, x + w - 6, y + h + 60, {90, 70, 60, 255});
    // A checked cloth of 16 px squares, clipped to the desk with std::min. The extra row covers
    // the remainder: for h = 60 there are 4 rows, and the last one runs from y + 48 to y + 60.
    for (int i = 0; i < static_cast<int>(w / 16); ++i) {
        for (int j = 0; j < static_cast<int>(h / 16) + 1; ++j) {
            Rgba col = (i + j) % 2 ? Rgba{220, 70, 70, 255} : Rgba{250, 244, 236, 255};
            c.FillRect(x + i * 16, y + j * 16, std::min(x + i * 16 + 16, x + w),
                       std::min(y + j * 16 + 16, y + h), col);
        }
    }
    // The cloth's front edge, drawn over the top of the legs.
    c.FillRect(x, y + h, x + w, y + h + 14, {240, 236, 228, 255});
}

void Classroom(Canvas& c) {
    RoomBox(c, 400, {240, 210, 170, 255}, {220, 180, 140, 255}, {170, 120, 80, 255},
            {190, 140, 100, 255});
    for (int i = 0; i < 2; ++i) {
        // Two windows 150 px apart, at x 20–150 and 170–300.
        SkyWindow(c, 20.0f + i * 150, 80, 150.0f + i * 150, 330,
                  {{250, 170, 100, 255}, {255, 210, 140, 255}}, {200, 190, 170, 255});
    }
    c.Glow(120, 220, 300, {255, 170, 90, 90});
    c.FillRoundRect(380, 90, 760, 300, 6, {40, 80, 60, 255});
    c.StrokeRoundRect(380, 90, 760, 300, 6, 8, {150, 110, 70, 255});
    DrawText(c, "喫茶 ほしあかり", 570, 110, 30, {250, 250, 240, 255}, Align::Centre, 0.0f);
    const char* menu[] = {"紅茶 ………… 150円", "ケーキ ……… 200円", "星のクッキー … 100円"};
    for (int i = 0; i < 3; ++i) {
        DrawText(c, menu[i], 420, 160.0f + i * 40, 22, {240, 240, 220, 255}, Align::Left, 0.0f);
    }
    const Rgba flowers[] = {{250, 150, 180, 255}, {250, 220, 120, 255}, {180, 200, 250, 255}};
    // Twelve flowers 40 px apart that zig-zag 8 px up and down, each with a white centre.
    for (int i = 0; i < 12; ++i) {
        float x = 330 + i * 40.0f, y = 56 + (i % 2) * 8.0f;
        c.FillEllipse(x, y, 14, 14, flowers[i % 3]);
        c.FillEllipse(x, y, 5, 5, kWhite);
    }
    Desk(c, 60, 430, 260, 60);
    Desk(c, 440, 420, 300, 64);
    Desk(c, 250, 520, 320, 70);
}

void CorridorShape(Canvas& c, Rgba wall, Rgba floor, Rgba ceiling) {
    // One-point perspective toward v. The end wall is an 80 by 70 rectangle around v. The floor,
    // the left wall and the right wall are quads running from the picture's edges to that
    // rectangle. The right wall is darkened by 15% and the end wall by 40%.
    PointF v{400, 280};
    // The ceiling colour is only seen where no later polygon covers it, which is the top wedge.
    c.Fill(ceiling);
    c.FillPolygon({{0, 600}, {800, 600}, {v.x + 40, v.y + 30}, {v.x - 40, v.y + 30}}, floor);
    c.FillPolygon({{0, 0}, {v.x - 40, v.y - 40}, {v.x - 40, v.y + 30}, {0, 600}}, wall);
    c.FillPolygon({{800, 0}, {v.x + 40, v.y - 40}, {v.x + 40, v.y + 30}, {800, 600}},
                  Mix(wall, kDark, 0.15f));
    c.FillRect(v.x - 40, v.y - 40, v.x + 40, v.y + 30, Mix(wall, kDark, 0.4f));
}

void Corridor(Canvas& c) {
    CorridorShape(c, {40, 52, 90, 255}, {30, 36, 64, 255}, {20, 26, 50, 255});
    for (int i = 0; i < 4; ++i) { // windows on the left, moonlight on the floor
        // Each window spans t0 to t0 + 0.13 along the left wall, with t0 at 0, 0.22, 0.44 and
        // 0.66. The lambdas map t to screen points: x = 360t, with the top moving from 60 to 240
        // and the bottom from 420 to 300. For example, t = 0.22 gives x 79.2, top 99.6 and bottom
        // 393.6.
        float t0 = i * 0.22f, t1 = t0 + 0.13f;
        auto lx = [](float t) { return 360 * t; };
        auto top = [](float t) { return 240 * t + 60 * (1 - t); };
        auto bottom = [](float t) { return 300 * t + 420 * (1 - t); };
        c.FillPolygon(
            {{lx(t0), top(t0)}, {lx(t1), top(t1)}, {lx(t1), bottom(t1)}, {lx(t0), bottom(t0)}},
            {120, 150, 220, 255});
        float tm = (t0 + t1) / 2; // the window's frame: a mullion and a transom
        c.Line(lx(tm), top(tm), lx(tm), bottom(tm), 3, {40, 52, 90, 255});
        c.Line(lx(t0), (top(t0) + bottom(t0)) / 2, lx(t1), (top(t1) + bottom(t1)) / 2, 3,
               {40, 52, 90, 255});
        // A pale strip along each pane's top, 20(1 − t) px deep, so it thins with distance.
        c.FillPolygon({{lx(t0), top(t0)},
                       {lx(t1), top(t1)},
                       {lx(t1), top(t1) + 20 * (1 - t1)},
                       {lx(t0), top(t0) + 20 * (1 - t0)}},
                      {200, 215, 255, 90});
        // The window's moonlight on the floor: the same t span shifted 60 to 260 px right, at y =
        // 600 − 300t.
        c.FillPolygon({{lx(t0) + 60, 600 - 300 * t0},
                       {lx(t1) + 60, 600 - 300 * t1},
                       {lx(t1) + 260, 600 - 300 * t1},
                       {lx(t0) + 260, 600 - 300 * t0}},
                      {160, 190, 255, 50});
    }
    for (int i = 0; i < 3; ++i) { // doors on the right
        // Three doors at t = 0.1, 0.4 and 0.7 on the right wall, whose x runs from 800 down to
        // 440. The door top moves from 120 to 240 and the bottom from 560 to 310, the same way as
        // on the left.
        float t0 = 0.1f + i * 0.3f, t1 = t0 + 0.12f;
        auto rx = [](float t) { return 800 - 360 * t; };
        c.FillPolygon({{rx(t0), 120 * (1 - t0) + 240 * t0},
                       {rx(t1), 120 * (1 - t1) + 240 * t1},
                       {rx(t1), 560 * (1 - t1) + 310 * t1},
                       {rx(t0), 560 * (1 - t0) + 310 * t0}},
                      {60, 50, 50, 255});
    }
    // A small green light centred on the end wall at (400, 256), with its glow.
    c.FillRect(386, 250, 414, 262, {80, 240, 120, 255});
    c.Glow(400, 256, 40, {80, 255, 120, 80});
    Vignette(c, 0.6f);
}

void MusicRoom(Canvas& c) {
    RoomBox(c, 420, {20, 30, 70, 255}, {34, 46, 96, 255}, {30, 30, 50, 255}, {44, 44, 70, 255});
    SkyWindow(c, 60, 60, 240, 360, {{10, 16, 50, 255}, {40, 60, 120, 255}}, {70, 80, 110, 255});
    SkyWindow(c, 280, 60, 460, 360, {{10, 16, 50, 255}, {40, 60, 120, 255}}, {70, 80, 110, 255});
    // The moon at (370, 150) falls inside the second window, which spans x 280–460.
    Moon(c, 370, 150, 46);
    for (int i = 0; i < 3; ++i) {
        // Three framed pictures of a head and shoulders, 90 px apart.
        float x = 520 + i * 90.0f;
        c.FillRect(x, 80, x + 60, 160, {120, 100, 70, 255});
        c.FillRect(x + 6, 86, x + 54, 154, {200, 190, 170, 255});
        c.FillEllipse(x + 30, 110, 12, 14, {120, 110, 100, 255});
        c.FillRoundRect(x + 14, 124, x + 46, 154, 8, {90, 80, 80, 255});
    }
    c.Glow(480, 480, 300, {150, 180, 255, 40});
    GrandPiano(c, 420, 400, 1.0f, {12, 12, 18, 255});
    // Two stands, each a pole with a tilted plate.
    for (float x : {140.0f, 260.0f}) { // music stands
        c.Line(x, 420, x, 540, 3, {30, 30, 40, 255});
        c.FillPolygon({{x - 30, 400}, {x + 30, 400}, {x + 24, 430}, {x - 24, 430}},
                      {40, 40, 56, 255});
    }
    Vignette(c, 0.5f);
}

void MusicRoomBeamDiff(Canvas& c) {
    LightBeam(c, {{150, 60}, {330, 60}, {470, 420}, {360, 450}}, {210, 225, 255, 90});
    c.FillPolygon({{420, 386}, {470, 380}, {476, 404}, {424, 410}}, {236, 222, 170, 255});
    for (int i = 0; i < 4; ++i) {
        c.Line(426, 390.0f + i * 5, 470, 385.0f + i * 5, 0.8f, {120, 110, 90, 255});
    }
}

void Library(Canvas& c) {
    RoomBox(c, 430, {40, 30, 24, 255}, {60, 44, 34, 255}, {50, 36, 28, 255}, {70, 50, 38, 255});
    // Different seeds make the two shelves differ.
    Bookshelf(c, 20, 60, 260, 440, 11);
    Bookshelf(c, 540, 60, 780, 440, 12);
    SkyWindow(c, 320, 70, 480, 260, {{8, 10, 36, 255}, {30, 40, 90, 255}}, {90, 70, 50, 255});
    // The stars are inset 4 px inside the window rectangle, so they stay off the frame.
    Stars(c, 324, 74, 476, 256, 30, 4, 1.0f);
    c.Glow(400, 470, 260, {255, 220, 140, 90});
    // A table top in perspective with its front edge, plus a lamp made of a pole, a green shade
    // and two glows.
    c.FillPolygon({{120, 520}, {680, 520}, {620, 470}, {180, 470}}, {110, 72, 44, 255});
    c.FillRect(120, 520, 680, 532, {80, 52, 32, 255});
    c.Line(470, 468, 470, 430, 3, {40, 40, 40, 255});
    c.FillPolygon({{445, 432}, {495, 432}, {485, 410}, {455, 410}}, {40, 130, 70, 255});
    c.Glow(470, 450, 90, {255, 230, 150, 120});
    Vignette(c, 0.55f);
}

void Rooftop(Canvas& c) {
    Sky(c, 600, {{6, 8, 34, 255}, {20, 26, 80, 255}, {60, 60, 120, 255}});
    // Back to front: sky, Milky Way, stars, the town band from 420 to 500, then the roof floor
    // from 500.
    MilkyWay(c, 80, 0, 720, 380, 70, 21);
    Stars(c, 0, 0, 800, 420, 300, 22, 1.0f);
    TownLights(c, 420, 500, 23);
    c.FillRect(0, 500, 800, 600, {40, 42, 56, 255});
    // A box with an oval top on two legs, at the right.
    c.FillRect(640, 300, 760, 440, {90, 96, 110, 255});
    c.FillEllipse(700, 300, 60, 16, {110, 116, 130, 255});
    c.FillRect(650, 440, 660, 520, {70, 74, 86, 255});
    c.FillRect(740, 440, 750, 520, {70, 74, 86, 255});
    // The fence is drawn last, so its mesh lies over everything from y 380 to 560.
    WireFence(c, 0, 380, 800, 560, 26, {150, 160, 180, 200});
}

void OldBuilding(Canvas& c) {
    CorridorShape(c, {70, 50, 36, 255}, {80, 58, 40, 255}, {40, 30, 24, 255});
    // Twelve board lines rise toward the vanishing point as their half-width 440(1 − t) shrinks.
    // For example, i = 6 gives t = 0.5 and a line at y 455 from x 180 to 620.
    for (int i = 0; i < 12; ++i) {
        float t = i / 12.0f;
        c.Line(400 - 400 * (1 - t) * 1.1f, 600 - 290 * t, 400 + 400 * (1 - t) * 1.1f, 600 - 290 * t,
               1.2f, {50, 36, 26, 200});
    }
    c.FillRoundRect(372, 250, 428, 312, 6, {236, 232, 224, 255}); // the covered piano
    c.FillPolygon({{368, 300}, {432, 300}, {436, 314}, {364, 314}}, {220, 214, 204, 255});
    // A beam from the lower right converges on the piano. The dimmed stars inside it read as dust.
    LightBeam(c, {{800, 600}, {700, 600}, {390, 300}, {420, 270}}, {255, 240, 200, 80});
    Stars(c, 420, 280, 760, 560, 70, 31, 0.5f); // dust in the beam
    for (int i = 0; i < 6; ++i) {               // a cobweb
        c.Line(0, 0, 90 - i * 14.0f, 10 + i * 16.0f, 0.8f, {200, 200, 200, 120});
    }
    // Circles centred on the corner (0, 0) show only their quarter arcs. Their radii of 26, 52 and
    // 78 cross the six spokes to form the web.
    for (int r = 1; r < 4; ++r) {
        c.StrokeEllipse(0, 0, r * 26.0f, r * 26.0f, 0.8f, {200, 200, 200, 90});
    }
    Vignette(c, 0.7f);
}

void Courtyard(Canvas& c) {
    Sky(c, 420, {{8, 12, 44, 255}, {30, 40, 100, 255}, {80, 60, 100, 255}});
    Stars(c, 0, 0, 800, 300, 120, 41, 0.8f);
    // Seed 42, with 30% of the windows lit.
    SchoolBuilding(c, 60, 380, 680, 140, {36, 40, 66, 255}, {50, 60, 100, 255}, 0.3f, 42);
    c.VerticalGradient(0, 380, 800, 600, {{60, 50, 50, 255}, {40, 30, 30, 255}});
    // A stage block topped by a red banner with a centred label.
    c.FillRect(220, 330, 580, 420, {90, 60, 40, 255});
    c.FillRect(200, 300, 600, 336, {200, 50, 50, 255});
    DrawText(c, "後夜祭", 400, 302, 30, {255, 250, 230, 255});
    c.Glow(400, 540, 200, {255, 150, 60, 120});
    // Two nested triangles over a warm glow make a small fire.
    c.FillPolygon({{380, 560}, {400, 500}, {420, 560}}, {255, 200, 80, 255});
    c.FillPolygon({{390, 560}, {400, 526}, {410, 560}}, {255, 250, 200, 255});
    const std::vector<Rgba> colours = {
        {230, 60, 60, 255}, {250, 200, 90, 255}, {250, 244, 236, 255}};
    // Two lantern strings meet at (400, 220) and sag 40 px each.
    LanternString(c, {0, 180}, {400, 220}, 40, 8, 14, colours);
    LanternString(c, {400, 220}, {800, 180}, 40, 8, 14, colours);
    for (int i = 0; i < 9; ++i) {
        // Nine figures about 88 px apart, with odd ones shifted 20 px. Heights cycle through 150,
        // 164 and 178. A base at 610 puts their feet below the bottom edge, which the scenes draw
        // to at 600.
        Silhouette(c, 60 + i * 88.0f + (i % 2) * 20, 610, 150 + (i % 3) * 14.0f, {16, 12, 20, 255});
    }
}

void Credit(Canvas& c, const Asset& a) {
    const std::string& d = a.description;
    // Keywords in the description pick the look: "dawn" gives a warm sky, otherwise a night sky,
    // tinted when "violet" appears.
    bool dawn = d.find("dawn") != std::string::npos;
    bool violet = d.find("violet") != std::string::npos;
    if (dawn) {
        Sky(c, 600, {{90, 110, 180, 255}, {230, 160, 170, 255}, {255, 210, 150, 255}});
    } else {
        Sky(c, 600,
            {violet ? Rgba{20, 10, 40, 255} : Rgba{6, 10, 34, 255},
             violet ? Rgba{50, 24, 70, 255} : Rgba{20, 30, 80, 255}});
        // The seed is offset by the asset's line, so each credit picture gets its own star field.
        Stars(c, 0, 0, 800, 600, 160, 51 + a.line, 0.7f);
    }
    if (d.find("piano") != std::string::npos) {
        // Forty translucent keys, 18 px wide and 20 px apart. A dark key is skipped when i % 7 is
        // 2 or 6, which leaves groups of two then three. Each dark key spans x + 13 to x + 25,
        // across the gap.
        for (int i = 0; i < 40; ++i) {
            c.FillRect(i * 20.0f, 470, i * 20.0f + 18, 520, {200, 205, 230, 60});
            if (i % 7 != 2 && i % 7 != 6) {
                c.FillRect(i * 20.0f + 13, 470, i * 20.0f + 25, 500, {10, 12, 30, 120});
            }
        }
    }
    if (d.find("lantern") != std::string::npos) {
        // Sixteen glows at x in [0, 800) and y in [400, 580), placed by seeds 61 and 62.
        for (int i = 0; i < 16; ++i) {
            c.Glow(Noise01(61, i) * 800, 400 + Noise01(62, i) * 180, 26, {255, 160, 90, 110});
        }
    }
    // The text goes last, so it lies over the background.
    PaintCreditText(c, d);
}

using Painter = std::function<void(Canvas&)>;

const std::map<std::string, Painter>& Places() {
    // Built once on first use and shared by every later call. The two gate entries bind the dawn
    // flag through lambdas.
    static const std::map<std::string, Painter> places = {
        {"B010000", [](Canvas& c) { GateAfternoon(c, false); }},
        {"B011000", GateNightDiff},
        {"B020000", Classroom},
        {"B030000", Corridor},
        {"B040000", MusicRoom},
        {"B041000", MusicRoomBeamDiff},
        {"B050000", Library},
        {"B060000", Rooftop},
        {"B070000", OldBuilding},
        {"B080000", Courtyard},
        {"B090000", [](Canvas& c) { GateAfternoon(c, true); }}};
    return places;
}

// A soft-focus background for character scenes: the place it is "like", blurred.
void CharacterBackground(Canvas& c, const Asset& a, const PictureSet& done) {
    // Some character assets name their place directly in this table. The others may name it in
    // their description.
    static const std::map<std::string, std::string> like = {{"H010000", "B020000"},
                                                            {"H020000", "B030000"},
                                                            {"H030000", "B060000"},
                                                            {"H040000", "B080000"}};
    auto it = like.find(a.name);
    std::string place = it != like.end() ? it->second : "";
    // "like B" is 6 characters, so at + 5 is the 'B'. The next 7 characters form the place name:
    // "like B030000" gives "B030000".
    size_t at = a.description.find("like B");
    if (place.empty() && at != std::string::npos) {
        place = a.description.substr(at + 5, 7);
    }
    // If that place has not been painted into `done`, a night backdrop stands in.
    auto picture = done.find(place);
    if (picture != done.end()) {
        c.Draw(picture->second.canvas, 0, 0);
    } else {
        PaintNightBackdrop(c, 0.3f, 71);
    }
    // Blur first, then a white wash at alpha 16 lightens the result slightly.
    SoftFocus(c, 5);
    c.FillRect(0, 0, 800, 600, {255, 255, 255, 16});
}

} // namespace

void PaintScene(const Asset& asset, const PictureSet& done, Canvas& out) {
    // The checks run in order: kind "credit", kind "chr-bg", a known place name, then PaintEvent.
    // If PaintEvent declines and the kind is "diff", nothing is drawn here.
    if (asset.kind == "credit") {
        Credit(out, asset);
    } else if (asset.kind == "chr-bg") {
        CharacterBackground(out, asset, done);
    } else if (auto it = Places().find(asset.name); it != Places().end()) {
        it->second(out);
    } else if (!PaintEvent(asset.name, done, out) && asset.kind != "diff") {
        // A place the painter does not know yet: a quiet night with its name's mood.
        PaintNightBackdrop(out, asset.description.find("sunset") != std::string::npos ? 0.6f : 0.2f,
                           static_cast<uint32_t>(asset.line));
    }
}

} // namespace velmor::mksample
