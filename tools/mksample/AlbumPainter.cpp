/*
 * Paints the album pictures of the sample game: CG and scene replay pages, the thumbnail atlases
 * shown on them, and the backlog's strip of faces, with PaintAlbum choosing by asset kind. Pages
 * are a backdrop with title, page counter and empty framed slots, plus each button drawn twice
 * (normal and hover) from cells cut out of that same backdrop. Atlases are built with ComposeGroup
 * from pictures already in `done`, so they only show pictures painted before them. Every picture
 * is drawn onto the Canvas passed in as `out`, and the atlas and face painters replace it with a
 * larger canvas when needed.
 */
#include "AlbumPainter.h"

#include "CharacterPainter.h"
#include "InterfacePainter.h"
#include "LabelPainter.h"
#include "SceneKit.h"

#include <algorithm>
#include <string>

namespace velmor::mksample {

namespace {

const Rgba kGold{242, 206, 132, 255};
const Rgba kPale{236, 240, 255, 255};

// Any kind beginning with "scene" ("scene-page", "scene-thumb") selects the scene layout instead
// of the CG album layout.
bool IsScenes(const Asset& a) {
    return a.kind.rfind("scene", 0) == 0;
}

// The page number (from 1) at the end of a page picture's name.
int PageNumber(const std::string& name) {
    // The digits after the last non-digit give the number: "page03" gives 3, a name with no
    // trailing digits gives 1, and an all-digit name wraps npos + 1 to 0, so the whole name is
    // read.
    size_t digits = name.find_last_not_of("0123456789");
    return digits + 1 < name.size() ? std::stoi(name.substr(digits + 1)) : 1;
}

// The cell is cut from the backdrop at the button's own rectangle, so the normal and hover copies
// carry the page's background and are then placed at (nx, ny) or (hx, hy) in the page picture.
void PaintButtonCell(Canvas& page, const Canvas& backdrop, const AlbumButton& b, const char* text,
                     bool hover) {
    if (b.w <= 0 || b.h <= 0) {
        return;
    }
    Canvas cell = backdrop.Crop(b.x, b.y, b.w, b.h);
    PaintPlate(cell, 1, 2, b.w - 1.0f, b.h - 2.0f, (b.h - 4) / 2.0f,
               hover ? Rgba{64, 74, 160, 235} : Rgba{14, 18, 50, 210},
               hover ? kGold : Rgba{150, 170, 240, 255});
    // Text height is at most 24 and shrinks for short buttons: with h = 30 it is 18, drawn from y
    // = (30 − 18) / 2 = 6.
    int height = std::min(24, b.h - 12);
    DrawText(cell, text, b.w / 2.0f, (b.h - height) / 2.0f, height,
             hover ? Rgba{255, 236, 190, 255} : kPale);
    page.Draw(cell, hover ? b.hx : b.nx, hover ? b.hy : b.ny);
}

void PaintPage(const Asset& a, const AlbumLayout& layout, Canvas& out) {
    bool scenes = IsScenes(a);
    int number = PageNumber(a.name);
    // The counter never shows a total below 1, even for a layout without pages.
    int pages = std::max(1, static_cast<int>(layout.pages.size()));
    Canvas backdrop(800, 600);
    PaintNightBackdrop(backdrop, scenes ? 0.8f : 0.0f, scenes ? 31u : 37u);
    backdrop.FillRect(0, 0, 800, 600, {6, 8, 24, 90});
    Sparkle(backdrop, 46, 48, 12, kGold);
    DrawText(backdrop, scenes ? "シーン回想" : "CGアルバム", 68, 30, 34, kPale, Align::Left);
    backdrop.FillRect(40, 80, 420, 82, WithAlpha(kGold, 200));
    DrawText(backdrop, (std::to_string(number) + "／" + std::to_string(pages)).c_str(), 480, 556,
             24, {210, 215, 255, 255});
    // A page number outside the layout's pages draws no frames, only the backdrop, counter and
    // buttons.
    if (number >= 1 && number <= static_cast<int>(layout.pages.size())) {
        for (const AlbumEntry& e : layout.pages[number - 1]) {
            float x = static_cast<float>(e.x), y = static_cast<float>(e.y);
            // This frame canvas is only used as the shape of the drop shadow, 8 pixels larger than
            // the slot on each side.
            Canvas frame(layout.width + 16, layout.height + 16);
            frame.FillRoundRect(0, 0, frame.Width(), frame.Height(), 8, {8, 10, 26, 255});
            backdrop.DropShadow(frame, static_cast<int>(x) - 8, static_cast<int>(y) - 4, 6, 0.7f);
            backdrop.FillRoundRect(x - 8, y - 8, x + layout.width + 8, y + layout.height + 8, 8,
                                   {22, 26, 60, 255});
            backdrop.StrokeRoundRect(x - 8, y - 8, x + layout.width + 8, y + layout.height + 8, 8,
                                     1.5f, {150, 170, 240, 255});
            // The slot itself stays a flat dark rectangle of exactly the layout's thumbnail size
            // inside the outlined frame.
            backdrop.FillRect(x, y, x + layout.width, y + layout.height, {6, 8, 20, 255});
        }
    }
    // The backdrop is copied first, and the button cells drawn after it come from the same
    // backdrop, so both copies of each button sit over matching background.
    out.Draw(backdrop, 0, 0);
    PaintButtonCell(out, backdrop, layout.exit, "もどる", false);
    PaintButtonCell(out, backdrop, layout.exit, "もどる", true);
    PaintButtonCell(out, backdrop, layout.prev, "前へ", false);
    PaintButtonCell(out, backdrop, layout.prev, "前へ", true);
    PaintButtonCell(out, backdrop, layout.next, "次へ", false);
    PaintButtonCell(out, backdrop, layout.next, "次へ", true);
}

// Draws the locked placeholder twice on row `top`: at x = 0 and again at x = hoverX, as a padlock
// (shackle, body, keyhole) with a question mark under it and a thin outline.
void PaintLockedPair(Canvas& out, const AlbumLayout& l, int top) {
    for (int hover = 0; hover < 2; ++hover) {
        float x = static_cast<float>(hover * l.hoverX), y = static_cast<float>(top);
        float w = static_cast<float>(l.width), h = static_cast<float>(l.height);
        out.VerticalGradient(static_cast<int>(x), top, static_cast<int>(x + w), top + l.height,
                             {{30, 34, 60, 255}, {14, 16, 34, 255}});
        float cx = x + w / 2, cy = y + h / 2;
        out.StrokeRoundRect(cx - 9, cy - 22, cx + 9, cy - 2, 9, 4, {150, 160, 200, 255});
        out.FillRoundRect(cx - 16, cy - 8, cx + 16, cy + 16, 4, {150, 160, 200, 255});
        out.FillEllipse(cx, cy + 3, 3, 3, {30, 34, 60, 255});
        DrawText(out, "？", cx, cy + 22, 16, {190, 195, 230, 255});
        out.StrokeRoundRect(x + 1, y + 1, x + w - 1, y + h - 1, 4, 1.5f, {90, 100, 150, 255});
    }
}

void PaintThumbs(const Asset& a, const SampleConfig& config, const PictureSet& done, Canvas& out) {
    const AlbumLayout& l = IsScenes(a) ? config.scenes : config.album;
    // A layout without a row step stacks thumbnails with no gap, one thumbnail height apart.
    int step = l.rowStep > 0 ? l.rowStep : l.height;
    // The atlas grows to hold every thumbnail the layout names and the locked pair.
    out = Canvas(std::max(out.Width(), l.hoverX + l.width),
                 std::max(out.Height(), (l.Count() + 1) * step + l.height - step));
    int g = 0;
    for (const auto& page : l.pages) {
        for (const AlbumEntry& e : page) {
            // Event thumbnails show the picture named before the first comma of the entry's
            // content.
            std::string name = e.content.substr(0, e.content.find(','));
            if (IsScenes(a)) {
                // Scene thumbnails look their picture up by the entry's flag; an unknown flag
                // gives an empty name, which ComposeGroup answers with a plain night backdrop.
                auto it = config.labelPictures.find(e.flag);
                name = it == config.labelPictures.end() ? "" : it->second;
            }
            Canvas thumb = ComposeGroup(name, done).Scaled(l.width, l.height);
            for (int hover = 0; hover < 2; ++hover) {
                // `g` counts entries over all pages, so every thumbnail gets its own row in one
                // column, normal copy at x = 0 and hover copy at x = hoverX.
                float x = static_cast<float>(hover * l.hoverX), y = static_cast<float>(g * step);
                out.Draw(thumb, static_cast<int>(x), static_cast<int>(y));
                if (hover) {
                    out.FillRect(x, y, x + l.width, y + l.height, {255, 240, 200, 40});
                }
                out.StrokeRoundRect(x + 1, y + 1, x + l.width - 1, y + l.height - 1, 3,
                                    hover ? 3.0f : 1.5f, hover ? kGold : Rgba{150, 170, 240, 255});
            }
            ++g;
        }
    }
    // The locked pair takes the row after the last thumbnail.
    PaintLockedPair(out, l, g * step);
}

void PaintFaces(const SampleConfig& config, Canvas& out) {
    // Each face is a square as tall as the picture, placed left to right in the order of
    // faceLetters; the width grows to fit all of them.
    int size = out.Height();
    out = Canvas(std::max(out.Width(), size * static_cast<int>(config.faceLetters.size())), size);
    for (size_t i = 0; i < config.faceLetters.size(); ++i) {
        out.Draw(PaintPortrait(config.faceLetters[i], size), static_cast<int>(i) * size, 0);
    }
}

} // namespace

// The first three characters name the group and each later non-zero character selects one
// difference layer: for "abc0120" the layers are "abc0000", then "abc0100", then "abc0020", drawn
// in that order. Layers not found in `done` are skipped, and names of any other length get a
// generic night backdrop.
Canvas ComposeGroup(const std::string& name, const PictureSet& done) {
    // The opaque dark fill shows wherever no layer covers the picture.
    Canvas out(800, 600, {12, 14, 30, 255});
    if (name.size() != 7 && name.size() != 9) {
        PaintNightBackdrop(out, 0.5f, 3);
        return out;
    }
    std::string zeros(name.size() - 3, '0');
    std::vector<std::string> layers = {name.substr(0, 3) + zeros};
    for (size_t k = 3; k < name.size(); ++k) {
        if (name[k] != '0') {
            std::string diff = name.substr(0, 3) + zeros;
            diff[k] = name[k];
            layers.push_back(diff);
        }
    }
    for (const std::string& layer : layers) {
        auto it = done.find(layer);
        if (it != done.end()) {
            out.Draw(it->second.canvas, 0, 0);
        }
    }
    return out;
}

void PaintAlbum(const Asset& a, const SampleConfig& config, const PictureSet& done, Canvas& out) {
    // Kinds other than the face strip and the two page kinds are drawn as thumbnail atlases.
    if (a.kind == "backlog-face") {
        PaintFaces(config, out);
    } else if (a.kind == "cg-page" || a.kind == "scene-page") {
        PaintPage(a, IsScenes(a) ? config.scenes : config.album, out);
    } else {
        PaintThumbs(a, config, done, out);
    }
}

} // namespace velmor::mksample
