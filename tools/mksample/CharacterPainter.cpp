/*
 * Paints each character as layered shapes on a 400 x 600 transparent canvas, with colours and hair
 * style taken from a per-letter cast and a facial look parsed from text. A body is built back to
 * front: back hair, legs, torso with arms, then the face. The finished body is then composited
 * over a blurred drop shadow of itself. Face always repaints the whole head with opaque skin
 * before adding features, so a face-only layer drawn at the same place hides the face beneath it.
 * Back views and round portraits reuse the same head geometry through the kHead constants.
 */
#include "CharacterPainter.h"

#include "SceneKit.h"

#include <cmath>
#include <string>

namespace velmor::mksample {

namespace {

constexpr float kPi = 3.14159265f;
// The head every body and face layer shares on the 400 x 600 canvas.
constexpr float kHeadX = 200, kHeadY = 122, kHeadRx = 54, kHeadRy = 62;

// Each look changes eyes, brows, mouth or cheeks; Normal is the fallback when no known word
// matches.
enum class Look { Normal, Smile, Sad, Surprised, Grin, Angry, Scared, Serious };

// lower colours the trousers of boys and the skirt of everyone else; longHair and boy pick the
// back-hair shape and the legwear.
struct Cast {
    Rgba hair, eyes, jacket, accent, lower;
    bool longHair, boy;
};

Cast CastOf(char letter) {
    switch (letter) {
    case 'S':
        return {{34, 40, 86, 255},
                {70, 60, 140, 255},
                {36, 44, 86, 255},
                {200, 40, 50, 255},
                {110, 112, 124, 255},
                true,
                false};
    case 'T':
        return {{206, 112, 48, 255},
                {150, 80, 30, 255},
                {206, 46, 46, 255},
                {255, 255, 255, 255},
                {110, 112, 124, 255},
                false,
                false};
    case 'R':
        return {{170, 128, 78, 255},
                {90, 70, 40, 255},
                {238, 240, 244, 255},
                {40, 90, 70, 255},
                {84, 88, 100, 255},
                false,
                true};
    default: {
        // Any other letter gets a generic cast whose hair red varies with the letter, e.g. 'H'
        // (72): 72 * 7 % 150 = 54, so red is 114.
        uint8_t v = static_cast<uint8_t>(60 + letter * 7 % 150);
        return {{v, 60, 120, 255},
                {60, 60, 60, 255},
                {60, 70, 90, 255},
                {200, 180, 60, 255},
                {100, 100, 110, 255},
                false,
                false};
    }
    }
}

// Takes up to 20 characters after the first "expression " marker, or the whole string if there is
// none; a word counts only if the text starts with it, so "sad, teary" gives Sad but "very sad"
// gives Normal. The first match in table order wins.
Look LookOf(const std::string& d) {
    size_t at = d.find("expression ");
    std::string w = at == std::string::npos ? d : d.substr(at + 11, 20);
    const std::pair<const char*, Look> words[] = {
        {"big grin", Look::Grin}, {"laugh", Look::Grin},         {"smile", Look::Smile},
        {"sad", Look::Sad},       {"surprise", Look::Surprised}, {"angry", Look::Angry},
        {"scared", Look::Scared}, {"serious", Look::Serious}};
    for (const auto& [word, look] : words) {
        if (w.find(word) == 0) {
            return look;
        }
    }
    return Look::Normal;
}

const Rgba kSkin{253, 228, 212, 255};
const Rgba kLine{70, 44, 40, 255};

// A curve through an ellipse's arc from angle a0 to a1 (radians, y downwards).
void Arc(Canvas& c, float cx, float cy, float rx, float ry, float a0, float a1, float w, Rgba col) {
    // The arc is 16 round-ended segments; with y downwards, angles between 0 and pi lie below the
    // centre, so 0.2pi..0.8pi draws a U-shaped smile and 1.2pi..1.8pi an arch.
    const int steps = 16;
    for (int i = 0; i < steps; ++i) {
        float t0 = a0 + (a1 - a0) * i / steps, t1 = a0 + (a1 - a0) * (i + 1) / steps;
        c.Line(cx + rx * std::cos(t0), cy + ry * std::sin(t0), cx + rx * std::cos(t1),
               cy + ry * std::sin(t1), w, col);
    }
}

// Drawn before the body so long hair hangs behind the torso; the hair ellipse is larger than the
// head and raised 8 pixels, so a rim of hair stays visible once Face paints skin over it.
void BackHair(Canvas& c, const Cast& k) {
    Rgba shade = Mix(k.hair, {0, 0, 0, 255}, 0.2f);
    if (k.longHair) {
        c.FillRoundRect(kHeadX - 66, kHeadY - 30, kHeadX + 66, 420, 50, shade);
    } else if (!k.boy) {
        c.FillRoundRect(kHeadX - 66, kHeadY - 40, kHeadX + 66, kHeadY + 58, 40, shade);
    }
    c.FillEllipse(kHeadX, kHeadY - 8, kHeadRx + 12, kHeadRy + 8, k.hair);
}

// Called last in Face so the hair overlaps the forehead; top is the head's top edge raised 4
// pixels (122 - 62 - 4 = 56).
void Fringe(Canvas& c, const Cast& k, char letter) {
    Rgba hi = Mix(k.hair, {255, 255, 255, 255}, 0.25f);
    float top = kHeadY - kHeadRy - 4;
    if (letter == 'R') { // messy spikes
        // A zigzag from temple to temple: each step adds a low tip, alternately 26 or 44 below top
        // + 8, then a high point that rises to top - 8 on every third step, e.g. step 0 gives
        // (140, 90) then (147, 48).
        std::vector<PointF> p = {{kHeadX - 62, kHeadY - 4}};
        for (int i = 0; i <= 8; ++i) {
            float x = kHeadX - 60 + i * 15;
            p.push_back({x, top + 8 + (i % 2 ? 44.0f : 26.0f)});
            p.push_back({x + 7, top + (i % 3 == 0 ? -8.0f : 2.0f)});
        }
        p.push_back({kHeadX + 62, kHeadY - 4});
        c.FillPolygon(p, k.hair);
    } else if (letter == 'T') { // a side-swept bob
        c.FillPolygon({{kHeadX - 60, kHeadY + 10},
                       {kHeadX - 58, top + 10},
                       {kHeadX, top - 6},
                       {kHeadX + 60, top + 14},
                       {kHeadX + 62, kHeadY + 10},
                       {kHeadX + 40, kHeadY - 30},
                       {kHeadX - 10, kHeadY - 24},
                       {kHeadX - 40, kHeadY - 34}},
                      k.hair);
        c.FillRoundRect(kHeadX + 26, kHeadY - 44, kHeadX + 48, kHeadY - 38, 3, {255, 214, 80, 255});
    } else { // straight bangs
        // The outline runs left to right over the crown, then the loop walks back right to left
        // along the hem, so the polygon closes without crossing itself and the even-odd fill stays
        // solid.
        std::vector<PointF> p = {{kHeadX - 60, kHeadY + 20},
                                 {kHeadX - 58, top + 6},
                                 {kHeadX, top - 6},
                                 {kHeadX + 58, top + 6},
                                 {kHeadX + 60, kHeadY + 20}};
        for (int i = 6; i >= 0; --i) {
            float x = kHeadX - 54 + i * 18;
            p.push_back({x + 9, kHeadY - 22 + (i % 2) * 4.0f});
            p.push_back({x, kHeadY - 30});
        }
        c.FillPolygon(p, k.hair);
        if (letter == 'S') {
            c.FillEllipse(kHeadX + 50, kHeadY - 50, 12, 8, {255, 255, 255, 255});
            c.FillEllipse(kHeadX + 66, kHeadY - 52, 12, 8, {255, 255, 255, 255});
            c.FillEllipse(kHeadX + 58, kHeadY - 51, 5, 5, {235, 235, 245, 255});
        }
    }
    Arc(c, kHeadX - 10, kHeadY - 40, 30, 16, kPi * 1.1f, kPi * 1.6f, 3, WithAlpha(hi, 160));
}

// s is -1 for the left eye and +1 for the right; it only tilts the sad eyelid.
void Eye(Canvas& c, float x, float y, const Cast& k, Look look, bool left) {
    float s = left ? -1.0f : 1.0f;
    // Smiling looks close the eye into an arch above its centre instead of drawing white, iris and
    // lid.
    if (look == Look::Smile || look == Look::Grin) {
        Arc(c, x, y + 4, 11, 8, kPi * 1.1f, kPi * 1.9f, 3, kLine);
        return;
    }
    float h = look == Look::Surprised || look == Look::Scared ? 15.0f : 12.0f;
    if (look == Look::Sad) {
        h = 9;
    }
    c.FillEllipse(x, y, 11, h, {255, 255, 255, 255});
    float iris = look == Look::Surprised ? 6.0f : 8.5f;
    float dy = look == Look::Sad ? 3.0f : 0.0f;
    // The iris height is clamped to the white's, e.g. sad: min(9, 8.5 * 1.25 = 10.6) = 9.
    c.FillEllipse(x, y + dy, iris, std::min(h, iris * 1.25f), k.eyes);
    c.FillEllipse(x, y + dy + 1, iris * 0.45f, iris * 0.55f, Mix(k.eyes, {0, 0, 0, 255}, 0.6f));
    c.FillEllipse(x - 3, y + dy - 4, 2.6f, 2.6f, {255, 255, 255, 255});
    c.StrokeEllipse(x, y, 11, h, 1.2f, WithAlpha(kLine, 160));
    // When sad, the lid's x + 12 end moves by 2 * s, so on both eyes the outer end sits lower than
    // the inner one.
    c.Line(x - 12, y - h + 2, x + 12, y - h + 1 + (look == Look::Sad ? 2.0f * s : 0.0f), 3, kLine);
    // A tear under both eyes when scared, under only the right eye when sad.
    if (look == Look::Scared || (look == Look::Sad && !left)) {
        c.FillEllipse(x + 2, y + h + 5, 2.5f, 4, {170, 210, 255, 230});
    }
}

// x - s * 9 is each brow's inner end; negative offsets raise an end, so sad lifts the inner end by
// 5 and angry drops it by 6.
void Brows(Canvas& c, const Cast& k, Look look) {
    Rgba col = Mix(k.hair, {0, 0, 0, 255}, 0.25f);
    for (float s : {-1.0f, 1.0f}) {
        float x = kHeadX + s * 22, y = kHeadY - 16;
        float inner = 0, outer = 0;
        if (look == Look::Sad || look == Look::Scared) {
            inner = -5, outer = 3;
        } else if (look == Look::Angry || look == Look::Serious) {
            inner = look == Look::Angry ? 6.0f : 3.0f, outer = -3;
        } else if (look == Look::Surprised) {
            inner = outer = -6;
        }
        c.Line(x - s * 9, y + inner, x + s * 9, y + outer, 2.6f, col);
    }
}

void Mouth(Canvas& c, Look look) {
    float x = kHeadX, y = kHeadY + 34;
    switch (look) {
    case Look::Grin:
        c.FillPolygon({{x - 14, y - 3}, {x + 14, y - 3}, {x + 9, y + 9}, {x - 9, y + 9}},
                      {150, 50, 60, 255});
        c.FillEllipse(x, y + 5, 6, 3.5f, {240, 130, 130, 255});
        c.FillRect(x - 12, y - 3, x + 12, y - 1, {255, 255, 255, 255});
        break;
    case Look::Smile:
        Arc(c, x, y - 6, 10, 8, kPi * 0.2f, kPi * 0.8f, 2.5f, kLine);
        break;
    case Look::Surprised:
        c.FillEllipse(x, y + 2, 5, 7, {150, 50, 60, 255});
        break;
    case Look::Sad:
        Arc(c, x, y + 6, 7, 5, kPi * 1.2f, kPi * 1.8f, 2.2f, kLine);
        break;
    case Look::Angry:
        Arc(c, x, y + 6, 8, 5, kPi * 1.15f, kPi * 1.85f, 2.4f, kLine);
        break;
    case Look::Scared:
        for (int i = 0; i < 4; ++i) {
            c.Line(x - 10 + i * 5, y + (i % 2) * 3.0f, x - 5 + i * 5, y + ((i + 1) % 2) * 3.0f, 2,
                   kLine);
        }
        break;
    case Look::Serious:
        c.Line(x - 8, y, x + 8, y, 2.4f, kLine);
        break;
    case Look::Normal:
        Arc(c, x, y - 4, 8, 5, kPi * 0.25f, kPi * 0.75f, 2.2f, kLine);
        break;
    }
}

// The whole face: skin over the head, fringe, eyes, brows, mouth and cheeks. The face layer
// draws exactly this, so it covers whatever face was there before.
void Face(Canvas& c, const Cast& k, char letter, Look look) {
    // Opaque skin over the whole head comes first, so a face layer hides any earlier face; the
    // second ellipse widens the chin.
    c.FillEllipse(kHeadX, kHeadY, kHeadRx, kHeadRy, kSkin);
    c.FillEllipse(kHeadX, kHeadY + kHeadRy - 14, kHeadRx * 0.6f, 18, kSkin);
    float blush = look == Look::Angry ? 13.0f : 9.0f;
    // Scared cheeks are pale blue; angry blush is 13 pixels wide instead of 9.
    Rgba cheek = look == Look::Scared ? Rgba{190, 210, 240, 110} : Rgba{250, 150, 150, 110};
    c.FillEllipse(kHeadX - 30, kHeadY + 20, blush, blush * 0.55f, cheek);
    c.FillEllipse(kHeadX + 30, kHeadY + 20, blush, blush * 0.55f, cheek);
    Eye(c, kHeadX - 22, kHeadY + 2, k, look, true);
    Eye(c, kHeadX + 22, kHeadY + 2, k, look, false);
    Brows(c, k, look);
    c.Line(kHeadX + 1, kHeadY + 16, kHeadX - 1, kHeadY + 20, 1.6f, WithAlpha(kLine, 110));
    Mouth(c, look);
    Fringe(c, k, letter);
}

// Boys' legs are trouser-coloured down to matching socks; otherwise bare skin with dark socks on
// the lowest 50 pixels, running past the canvas bottom.
void Legs(Canvas& c, const Cast& k) {
    Rgba sock = k.boy ? k.lower : Rgba{40, 40, 56, 255};
    for (float s : {-1.0f, 1.0f}) {
        float x = kHeadX + s * 24;
        c.FillRoundRect(x - 15, 440, x + 15, 610, 10, k.boy ? k.lower : kSkin);
        c.FillRect(x - 15, 560, x + 15, 610, sock);
    }
}

// Arms come first so the jacket covers their shoulders, and the lower garment precedes the jacket
// so its top hides under the hem at y 362.
void Torso(Canvas& c, const Cast& k, char letter) {
    Rgba shade = Mix(k.jacket, {0, 0, 0, 255}, 0.22f);
    // arms first, behind the body
    for (float s : {-1.0f, 1.0f}) {
        float x = kHeadX + s * 84;
        c.FillRoundRect(x - 20, 212, x + 20, 372, 18, shade);
        c.FillEllipse(x - s * 4, 382, 15, 17, kSkin);
    }
    if (!k.boy) {
        c.FillPolygon({{142, 350}, {258, 350}, {288, 470}, {112, 470}}, k.lower);
        for (int i = 1; i < 6; ++i) {
            c.Line(142 + i * 19.0f, 352, 112 + i * 29.0f, 468, 1.5f,
                   Mix(k.lower, {0, 0, 0, 255}, 0.25f));
        }
    } else {
        c.FillRoundRect(146, 340, 254, 470, 10, k.lower);
    }
    // The neck precedes the jacket so the collar overlaps it.
    c.FillRoundRect(kHeadX - 14, 168, kHeadX + 14, 210, 6, Mix(kSkin, {0, 0, 0, 255}, 0.06f));
    c.FillPolygon({{118, 226}, {146, 200}, {254, 200}, {282, 226}, {262, 362}, {138, 362}},
                  k.jacket);
    c.FillPolygon({{176, 200}, {224, 200}, {200, 262}}, {250, 250, 252, 255});
    if (letter == 'R') { // a loosened tie and rolled sleeves
        c.FillPolygon({{196, 214}, {206, 214}, {212, 290}, {200, 302}, {190, 290}}, k.accent);
        c.FillRect(104, 300, 136, 312, Mix(k.jacket, {0, 0, 0, 255}, 0.1f));
        c.FillRect(264, 300, 296, 312, Mix(k.jacket, {0, 0, 0, 255}, 0.1f));
        c.Line(150, 204, 252, 350, 8, {40, 36, 40, 255});
    } else if (letter == 'T') { // a happi coat with white trim and an armband
        c.Line(150, 204, 188, 362, 10, {250, 250, 250, 255});
        c.Line(250, 204, 212, 362, 10, {250, 250, 250, 255});
        c.FillRect(100, 250, 140, 268, {250, 220, 60, 255});
    } else {
        c.FillEllipse(190, 214, 12, 7, k.accent);
        c.FillEllipse(210, 214, 12, 7, k.accent);
        c.FillEllipse(200, 214, 5, 5, Mix(k.accent, {0, 0, 0, 255}, 0.2f));
    }
    c.Line(118, 226, 138, 362, 2, WithAlpha(shade, 200));
    c.Line(282, 226, 262, 362, 2, WithAlpha(shade, 200));
}

} // namespace

// "expression " is prepended so LookOf checks the start of the expression text itself.
Canvas PaintFigure(char letter, const std::string& expression, bool faceOnly) {
    Cast k = CastOf(letter);
    Canvas figure(400, 600);
    Look look = LookOf("expression " + expression);
    // The face layer has no shadow and uses the body's coordinates, so it lines up when stacked on
    // a body picture.
    if (faceOnly) {
        Face(figure, k, letter, look);
        return figure;
    }
    BackHair(figure, k);
    Legs(figure, k);
    Torso(figure, k, letter);
    Face(figure, k, letter, look);
    // The figure's alpha is offset by (4, 6), blurred with radius 6 at 35 percent opacity, and the
    // figure is drawn over it on a fresh canvas.
    Canvas shadowed(400, 600);
    shadowed.DropShadow(figure, 4, 6, 6, 0.35f);
    shadowed.Draw(figure, 0, 0);
    return shadowed;
}

// Repeats Torso's arm, lower garment and jacket shapes without front details; hair goes on after
// the body so it covers the jacket's top, and the head is a solid hair ellipse slightly larger
// than the face.
Canvas PaintBackView(char letter) {
    Cast k = CastOf(letter);
    Canvas figure(400, 600);
    Legs(figure, k);
    Rgba shade = Mix(k.jacket, {0, 0, 0, 255}, 0.22f);
    for (float s : {-1.0f, 1.0f}) {
        figure.FillRoundRect(kHeadX + s * 84 - 20, 212, kHeadX + s * 84 + 20, 372, 18, shade);
    }
    if (!k.boy) {
        figure.FillPolygon({{142, 350}, {258, 350}, {288, 470}, {112, 470}}, k.lower);
    } else {
        figure.FillRoundRect(146, 340, 254, 470, 10, k.lower);
    }
    figure.FillPolygon({{118, 226}, {146, 200}, {254, 200}, {282, 226}, {262, 362}, {138, 362}},
                       k.jacket);
    // Drawn before the hair so the head stays in front of the case.
    if (letter == 'R') { // the guitar case on his back
        figure.FillRoundRect(150, 150, 230, 420, 30, {40, 36, 44, 255});
        figure.FillRoundRect(160, 170, 220, 260, 26, {56, 50, 60, 255});
    }
    BackHair(figure, k);
    figure.FillEllipse(kHeadX, kHeadY, kHeadRx + 4, kHeadRy + 2, k.hair);
    figure.FillEllipse(kHeadX - 14, kHeadY - 30, 22, 12, WithAlpha({255, 255, 255, 255}, 40));
    return figure;
}

// An empty name takes '?' and so the generic cast; with no "expression " marker the look is
// Normal, otherwise the whole rest of the description becomes the expression text.
void PaintCharacter(const Asset& asset, Canvas& out) {
    char letter = asset.name.empty() ? '?' : asset.name[0];
    std::string d = asset.description;
    size_t at = d.find("expression ");
    std::string expression = at == std::string::npos ? "normal" : d.substr(at + 11);
    Canvas figure = PaintFigure(letter, expression, asset.kind == "chr-face");
    // The picture may be asked for at another size; the figure keeps its proportions.
    if (out.Width() == 400 && out.Height() == 600) {
        out = std::move(figure);
    } else {
        // Any other size is scaled and composited over out's existing pixels rather than replacing
        // them.
        out.Draw(figure.Scaled(out.Width(), out.Height()), 0, 0);
    }
}

// A smiling head is painted, then the 160 x 160 square from (120, 38) around the face is cut out.
Canvas PaintPortrait(char letter, int size) {
    Cast k = CastOf(letter);
    Canvas head(400, 600);
    BackHair(head, k);
    Face(head, k, letter, Look::Smile);
    Canvas crop = head.Crop(static_cast<int>(kHeadX - 80), static_cast<int>(kHeadY - 84), 160, 160);
    Canvas round(160, 160);
    round.FillEllipse(80, 80, 78, 78, Mix(k.hair, {255, 255, 255, 255}, 0.7f));
    for (int y = 0; y < 160; ++y) {
        for (int x = 0; x < 160; ++x) {
            // Coverage min(1, 76 - d) feathers the edge over one pixel, e.g. d = 75.6 blends at
            // 0.4; pixels at d >= 76 and fully transparent ones are skipped.
            float d = std::hypot(x + 0.5f - 80, y + 0.5f - 80);
            Rgba p = crop.At(x, y);
            if (d < 76 && p.a != 0) {
                round.Blend(x, y, p, std::min(1.0f, 76 - d));
            }
        }
    }
    // A white ring covers the cut edge before the result is scaled to size.
    round.StrokeEllipse(80, 80, 76, 76, 4, {255, 255, 255, 255});
    return round.Scaled(size, size);
}

} // namespace velmor::mksample
