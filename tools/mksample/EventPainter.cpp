/*
 * Paints the sample game's event pictures, each chosen by name from a static table of painters.
 * Full scenes start from a backdrop already in `done`, or paint their own setting, and then place
 * scaled character figures. The other entries paint only overlays onto whatever the canvas already
 * holds: alternate faces at a scene's exact figure position, lighting, fireworks or a filled
 * staff. A scene's backdrop must already be in `done` to be reused; otherwise a generic night
 * backdrop is drawn. Credit text is laid out separately from quoted runs in a description.
 */
#include "EventPainter.h"

#include "CharacterPainter.h"
#include "InterfacePainter.h"
#include "LabelPainter.h"
#include "SceneKit.h"

#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace velmor::mksample {

namespace {

const Rgba kGold{242, 206, 132, 255};

// A figure's canvas (400 x 600), its rows above cropBottom, scaled and placed at (x, y).
void PlaceFigure(Canvas& dst, const Canvas& figure, float scale, int x, int y,
                 int cropBottom = 600) {
    // Only the top cropBottom rows are kept and both axes share one scale, e.g. the piano crop of
    // 400 x 400 at 0.8 becomes 320 x 320 at (170, 150).
    Canvas part = figure.Crop(0, 0, 400, cropBottom);
    dst.Draw(part.Scaled(static_cast<int>(400 * scale), static_cast<int>(cropBottom * scale)), x,
             y);
}

// Copies an already painted backdrop by name; if it has not been painted, a night backdrop is
// drawn instead.
void StartFrom(Canvas& c, const PictureSet& done, const char* place) {
    auto it = done.find(place);
    if (it != done.end()) {
        c.Draw(it->second.canvas, 0, 0);
    } else {
        PaintNightBackdrop(c, 0.2f, 81);
    }
}

// Sara at the piano: the figure's place in the picture, shared by the face layers.
constexpr float kPianoScale = 0.8f;
// The face variants reuse these values so their face layer lands on this figure's head.
constexpr int kPianoX = 170, kPianoY = 150, kPianoCrop = 400; // seated: head to hands

void PianoEvent(Canvas& c, const PictureSet& done) {
    StartFrom(c, done, "B040000");
    // Bench and legs precede the figure, whose crop at row 400 leaves out its own legs.
    c.FillRoundRect(220, 450, 350, 474, 6, {20, 18, 24, 255}); // the bench
    c.FillRect(232, 474, 240, 540, {20, 18, 24, 255});
    c.FillRect(330, 474, 338, 540, {20, 18, 24, 255});
    for (float x : {300.0f, 330.0f}) { // legs from the bench to the pedals
        c.FillRoundRect(x - 9, 440, x + 9, 560, 8, {253, 228, 212, 255});
        c.FillRect(x - 9, 530, x + 9, 560, {40, 40, 56, 255});
    }
    PlaceFigure(c, PaintFigure('S', "smile", false), kPianoScale, kPianoX, kPianoY, kPianoCrop);
    // The lap hides the figure's cut edge at 150 + 400 * 0.8 = 470, the polygon's lower edge.
    c.FillPolygon({{250, 440}, {380, 440}, {396, 470}, {240, 470}}, {110, 112, 124, 255}); // lap
    LightBeam(c, {{150, 0}, {330, 0}, {420, 470}, {250, 500}}, {200, 215, 255, 60});
    c.FillRect(0, 0, 800, 600, {30, 50, 120, 40});
}

// Paints only a face layer at the piano figure's position over whatever the canvas holds.
void PianoFace(Canvas& c, const char* expression) {
    PlaceFigure(c, PaintFigure('S', expression, true), kPianoScale, kPianoX, kPianoY, kPianoCrop);
}

void RooftopFriends(Canvas& c, const PictureSet& done) {
    StartFrom(c, done, "B060000");
    // Back views overlap, and the last one drawn ('S') ends up in front.
    PlaceFigure(c, PaintBackView('T'), 0.8f, 40, 250, 440);
    PlaceFigure(c, PaintBackView('R'), 0.85f, 420, 232, 430);
    PlaceFigure(c, PaintBackView('S'), 0.8f, 240, 240, 440);
}

void FireworksDiff(Canvas& c) {
    c.VerticalGradient(0, 0, 800, 300, {{255, 160, 190, 70}, {255, 200, 150, 0}});
    Firework(c, 250, 140, 110, {255, 220, 120, 255}, {255, 140, 190, 255}, 91);
    Firework(c, 580, 110, 90, {255, 150, 200, 255}, {255, 230, 130, 255}, 92);
    Firework(c, 430, 230, 50, {180, 220, 255, 255}, {255, 255, 255, 255}, 93);
}

void Stage(Canvas& c) {
    Sky(c, 600, {{8, 10, 40, 255}, {30, 30, 80, 255}, {60, 40, 70, 255}});
    Stars(c, 0, 0, 800, 200, 80, 101, 0.7f);
    c.FillRect(60, 170, 740, 400, {40, 30, 40, 255});
    c.FillRect(60, 160, 740, 190, {190, 40, 50, 255});
    DrawText(c, "後夜祭ライブ", 400, 162, 24, {255, 248, 230, 255});
    const std::vector<Rgba> colours = {
        {230, 60, 60, 255}, {250, 200, 90, 255}, {250, 244, 236, 255}};
    LanternString(c, {60, 200}, {740, 200}, 30, 12, 14, colours);
    // Three full figures at 0.55 scale, each 220 x 330.
    PlaceFigure(c, PaintFigure('T', "big grin", false), 0.55f, 90, 200, 600);
    PlaceFigure(c, PaintFigure('S', "smile", false), 0.55f, 290, 190, 600);
    PlaceFigure(c, PaintFigure('R', "laugh", false), 0.55f, 490, 200, 600);
    // The stage's front edge hides the players' feet.
    c.FillRect(40, 440, 760, 480, {110, 80, 56, 255});
    c.FillRect(40, 480, 760, 492, {70, 50, 36, 255});
    c.FillRoundRect(320, 350, 470, 372, 4, {30, 30, 34, 255}); // the electric piano
    c.FillRect(326, 352, 464, 362, {236, 232, 220, 255});
    c.FillEllipse(590, 360, 26, 20, {160, 100, 50, 255}); // the guitar
    c.Line(600, 350, 650, 300, 4, {90, 60, 30, 255});
    c.StrokeEllipse(170, 330, 16, 16, 4, {240, 200, 80, 255}); // the tambourine
    // Twelve dark audience silhouettes in three repeating heights.
    for (int i = 0; i < 12; ++i) {
        Silhouette(c, 20 + i * 70.0f, 660, 200 + (i % 3) * 20.0f, {10, 8, 14, 255});
    }
}

void SpotlightDiff(Canvas& c) {
    LightBeam(c, {{350, 0}, {450, 0}, {520, 440}, {270, 440}}, {255, 250, 225, 80});
    c.Glow(395, 330, 140, {255, 245, 210, 70});
}

void CrowdLightsDiff(Canvas& c) {
    // Seventy crowd lights, each a soft glow with a bright dot, placed and coloured by seeded
    // noise.
    for (int i = 0; i < 70; ++i) {
        float x = Noise01(111, i) * 800, y = 420 + Noise01(112, i) * 170;
        Rgba col = Noise01(113, i) < 0.6f ? Rgba{255, 230, 140, 255} : Rgba{140, 190, 255, 255};
        c.Glow(x, y, 12, WithAlpha(col, 150));
        c.FillEllipse(x, y, 2.2f, 2.2f, {255, 255, 250, 255});
    }
}

// The old sheet of music: five staves, the last one empty, on a lamp-lit desk.
constexpr float kStaffX0 = 190, kStaffX1 = 620, kStaffTop = 150, kStaffStep = 78;

// Twelve notes 32 pixels apart; heights snap to multiples of 4 below the staff top, half the
// 8-pixel line spacing, so heads sit on lines or in spaces.
void Notes(Canvas& c, int staff, uint32_t seed, Rgba ink) {
    float top = kStaffTop + staff * kStaffStep;
    for (int i = 0; i < 12; ++i) {
        float x = kStaffX0 + 30 + i * 32.0f;
        float y = top + 4 * std::floor(Noise01(seed, i) * 9);
        c.FillEllipse(x, y, 5, 3.6f, ink);
        c.Line(x + 4.5f, y, x + 4.5f, y - 24, 1.2f, ink);
    }
}

void MusicSheet(Canvas& c) {
    c.VerticalGradient(0, 0, 800, 600, {{70, 40, 24, 255}, {110, 66, 36, 255}});
    for (int i = 0; i < 30; ++i) {
        c.Line(0, i * 20.0f + Noise01(121, i) * 8, 800, i * 20.0f + 10, 1.0f, {60, 34, 20, 70});
    }
    c.Glow(200, 80, 400, {255, 210, 140, 80});
    // The paper gets its own canvas so its alpha can cast the drop shadow before it is composited.
    Canvas paper(800, 600);
    paper.FillPolygon({{160, 70}, {650, 60}, {660, 560}, {150, 570}}, {238, 222, 176, 255});
    c.DropShadow(paper, 6, 8, 8, 0.6f);
    c.Draw(paper, 0, 0);
    c.Glow(640, 520, 160, {180, 140, 80, 60});
    LabelStyle title;
    title.height = 30;
    title.align = Align::Centre;
    title.colour = {60, 40, 30, 255};
    DrawLabel(c, "ほしあかり", 405, 90, title);
    // Five staves with a 78-pixel stride; only the first four get notes, leaving the last for the
    // filled variant.
    for (int s = 0; s < 5; ++s) {
        for (int l = 0; l < 5; ++l) {
            float y = kStaffTop + s * kStaffStep + l * 8;
            c.Line(kStaffX0, y, kStaffX1, y, 1.0f, {90, 70, 60, 200});
        }
        if (s < 4) {
            Notes(c, s, 130 + s, {50, 36, 30, 255});
        }
    }
    for (int i = 0; i < 5; ++i) { // the pressed flower
        // Five petals a fifth of a turn apart.
        float a = i * 1.2566f;
        c.FillEllipse(600 + 14 * std::cos(a), 520 + 14 * std::sin(a), 10, 6, {200, 140, 170, 220});
    }
    c.FillEllipse(600, 520, 5, 5, {220, 190, 90, 255});
}

// Fills the fifth staff in greyer ink and signs right-aligned below it at y 150 + 312 + 48 = 510.
void SheetFilledDiff(Canvas& c) {
    Notes(c, 4, 140, {100, 100, 110, 230});
    LabelStyle sign;
    sign.height = 22;
    sign.align = Align::Right;
    sign.colour = {90, 90, 100, 255};
    DrawLabel(c, "紗良・燈子・陸", 610, kStaffTop + 4 * kStaffStep + 48, sign);
}

void DawnFriends(Canvas& c, const PictureSet& done) {
    StartFrom(c, done, "B090000");
    // 'H' has no cast of its own and takes CastOf's generic colours.
    const char cast[] = {'T', 'H', 'S', 'R'};
    for (int i = 0; i < 4; ++i) {
        int x = 120 + i * 130;
        // A slanted translucent shadow to the figure's lower right, drawn first so the figure
        // stands on it.
        c.FillPolygon({{x + 90.0f, 590}, {x + 150.0f, 590}, {x + 320.0f, 640}, {x + 240.0f, 640}},
                      {80, 50, 70, 80});
        PlaceFigure(c, PaintBackView(cast[i]), 0.55f, x, 268, 600);
    }
    c.FillRect(352, 420, 366, 440, {250, 246, 230, 255}); // the folded sheet in Sara's hand
}

} // namespace

// The table is built once; an unknown name returns false and leaves the canvas untouched.
bool PaintEvent(const std::string& name, const PictureSet& done, Canvas& c) {
    static const std::map<std::string, std::function<void(Canvas&, const PictureSet&)>> events = {
        {"E010000", PianoEvent},
        {"E011000", [](Canvas& out, const PictureSet&) { PianoFace(out, "normal"); }},
        {"E012000", [](Canvas& out, const PictureSet&) { PianoFace(out, "sad"); }},
        {"E020000", RooftopFriends},
        {"E020100", [](Canvas& out, const PictureSet&) { FireworksDiff(out); }},
        {"E03000000", [](Canvas& out, const PictureSet&) { Stage(out); }},
        {"E03100000", [](Canvas& out, const PictureSet&) { SpotlightDiff(out); }},
        {"E03001000", [](Canvas& out, const PictureSet&) { CrowdLightsDiff(out); }},
        {"E040000", [](Canvas& out, const PictureSet&) { MusicSheet(out); }},
        {"E041000", [](Canvas& out, const PictureSet&) { SheetFilledDiff(out); }},
        {"E050000", DawnFriends}};
    auto it = events.find(name);
    if (it == events.end()) {
        return false;
    }
    it->second(c, done);
    return true;
}

// All 『』 runs become 56-pixel lines, then all 「」 runs 32-pixel ones, each group in text order; an
// opening bracket without its close is skipped.
void PaintCreditText(Canvas& c, const std::string& d) {
    struct Line {
        std::string text;
        int height;
    };
    std::vector<Line> lines;
    const std::pair<const char*, const char*> quotes[] = {{"『", "』"}, {"「", "」"}};
    for (const auto& [open, close] : quotes) {
        for (size_t at = d.find(open); at != std::string::npos; at = d.find(open, at + 1)) {
            size_t start = at + std::string(open).size();
            size_t end = d.find(close, start);
            if (end != std::string::npos) {
                lines.push_back(
                    {d.substr(start, end - start), std::string(open) == "『" ? 56 : 32});
            }
        }
    }
    // Each line takes 1.8 times its height and the block is centred on y 300, e.g. one title and
    // two small lines: 100.8 + 2 * 57.6 = 216, so the first line starts at y 192.
    float total = 0;
    for (const Line& l : lines) {
        total += l.height * 1.8f;
    }
    float y = 300 - total / 2;
    for (const Line& l : lines) {
        LabelStyle s;
        s.height = l.height;
        s.align = Align::Centre;
        s.colour = l.height > 40 ? Rgba{255, 232, 180, 255} : Rgba{240, 242, 255, 255};
        s.shadow = 0.8f;
        DrawLabel(c, l.text, 400, y + l.height * 0.4f, s);
        // Only title lines get a gold sparkle beneath them.
        if (l.height > 40) {
            Sparkle(c, 400, y + l.height * 1.65f, 8, kGold);
        }
        y += l.height * 1.8f;
    }
}

} // namespace velmor::mksample
