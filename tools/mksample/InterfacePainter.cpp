#include "InterfacePainter.h"

#include "LabelPainter.h"
#include "MenuScreens.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace velmor::mksample {

namespace {

const Rgba kInk{24, 30, 66, 255};
const Rgba kGold{242, 206, 132, 255};
const Rgba kPale{236, 240, 255, 255};

// Every 48 x 24 button of the message window, from top to bottom.
const std::array<const char*, 5> kWindowButtons = {"履歴", "スキップ", "オート", "Qセーブ",
                                                   "Qロード"};

// The four frames of the text view's click-wait cursor: 24 x 24 cells in a row.
constexpr int kCursorX = 680, kCursorY = 432;

// The message window's background: the engine masks it with the player's window colour,
// so it is white (full colour) with only black lines for ornament, both exact under a mask.
void PaintWindowRegion(Canvas& atlas) {
    atlas.FillRect(0, 40, 800, 240, {255, 255, 255, 255});
    atlas.FillRect(0, 40, 800, 42, {0, 0, 0, 255});
    atlas.FillRect(12, 46, 788, 47, {0, 0, 0, 255});
    atlas.FillRect(0, 238, 800, 240, {0, 0, 0, 255});
}

// The choice frames, the notice and the question share one place: rows of 40 pixels every
// 42, so that a frame cut 40, 82 or 124 pixels tall shows one, two or three whole rows.
void PaintChoiceRows(Canvas& atlas) {
    for (int row = 0; row < 3; ++row) {
        float top = 240.0f + 42 * row;
        PaintPlate(atlas, 74, top + 1, 654, top + 39, 19, {14, 20, 52, 235}, {170, 190, 255, 255});
        Sparkle(atlas, 96, top + 20, 6, kGold);
        Sparkle(atlas, 632, top + 20, 6, kGold);
    }
}

void PaintWindowButtons(Canvas& atlas) {
    for (int k = 0; k < 5; ++k) {
        float top = 288.0f + 24 * k;
        PaintPlate(atlas, 753, top + 2, 799, top + 22, 9, {20, 26, 64, 230}, {200, 210, 255, 255});
        LabelStyle s;
        s.height = 11;
        s.serif = false;
        s.align = Align::Centre;
        s.colour = kPale;
        DrawLabel(atlas, kWindowButtons[k], 776, top + 6.5f, s);
    }
}

// The page wait's blinking icon and the text view's four-frame cursor: a star that turns.
void PaintWaitIcons(Canvas& atlas) {
    Sparkle(atlas, 764, 420, 10, kGold);
    for (int f = 0; f < 4; ++f) {
        float cx = kCursorX + 24 * f + 12.0f, cy = kCursorY + 12.0f;
        float r = 6.0f + 3.0f * std::sin(f * 3.14159265f / 4);
        Sparkle(atlas, cx, cy + (f % 2), r, Mix(kGold, {255, 255, 255, 255}, f / 4.0f));
    }
}

// The backlog's scroll bar (32 x 568 with its up and down ends, 20 pixels each) and thumb.
void PaintScrollBar(Canvas& atlas) {
    PaintPlate(atlas, 10, 262, 22, 786, 6, {10, 14, 40, 200}, {120, 140, 210, 255});
    for (int end = 0; end < 2; ++end) {
        float top = end == 0 ? 240.0f : 788.0f;
        PaintPlate(atlas, 2, top + 1, 30, top + 19, 8, {24, 32, 80, 240}, {190, 205, 255, 255});
        float tip = end == 0 ? top + 5 : top + 15, base = end == 0 ? top + 14 : top + 6;
        atlas.FillPolygon({{16, tip}, {23, base}, {9, base}}, kPale);
    }
    PaintPlate(atlas, 34, 241, 54, 271, 8, {210, 176, 100, 255}, {255, 240, 200, 255});
    for (int i = 0; i < 3; ++i) {
        atlas.FillRect(39, 249.0f + 6 * i, 49, 250.0f + 6 * i, {120, 90, 40, 255});
    }
}

void PaintSystemAtlas(PictureSet& pictures) {
    Canvas atlas(800, 808);
    PaintWindowRegion(atlas);
    PaintChoiceRows(atlas);
    PaintWindowButtons(atlas);
    PaintWaitIcons(atlas);
    PaintScrollBar(atlas);
    pictures["SYSTEM"] = {std::move(atlas), PictureFormat::Png, "system"};
}

// The game's title as large letters with a glow.
void PaintGameTitle(Canvas& c, float cx, float y, int height) {
    Canvas glow(c.Width(), c.Height());
    LabelStyle s;
    s.height = height;
    s.align = Align::Centre;
    s.colour = {255, 230, 170, 255};
    DrawLabel(glow, "ほしあかりの旋律", cx, y, s);
    c.DropShadow(glow, 0, 0, height / 5, 0.9f);
    Canvas halo(c.Width(), c.Height());
    halo.DropShadow(glow, 0, 0, height / 4, 1.0f);
    for (int py = 0; py < c.Height(); ++py) {
        for (int px = 0; px < c.Width(); ++px) {
            uint8_t a = halo.At(px, py).a;
            if (a != 0) {
                c.Blend(px, py, {255, 210, 140, 255}, a / 255.0f * 0.5f);
            }
        }
    }
    c.Draw(glow, 0, 0);
    DrawText(c, "～ Melody of Starlight ～", cx, y + height * 1.25f, height / 3,
             {220, 225, 255, 255});
}

// Menu cells are drawn without transparency, so each carries the piece of the title
// background it covers: the menu looks the same whether the cell is blended or copied.
void PaintMenuCell(Canvas& atlas, const Canvas& backdrop, int cellX, int cellY, int slotX,
                   int slotY, const char* text, bool hover) {
    Canvas cell = backdrop.Crop(slotX, slotY, 248, 40);
    Rgba fill = hover ? Rgba{60, 70, 150, 235} : Rgba{10, 14, 44, 205};
    Rgba border = hover ? kGold : Rgba{150, 170, 240, 200};
    PaintPlate(cell, 2, 3, 246, 37, 17, fill, border);
    if (hover) {
        cell.Glow(124, 20, 110, {255, 220, 150, 40});
        Sparkle(cell, 22, 20, 8, kGold);
    }
    DrawText(cell, text, 124, 8, 24, hover ? Rgba{255, 236, 190, 255} : kPale);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 248; ++x) {
            atlas.Set(cellX + x, cellY + y, cell.At(x, y));
        }
    }
}

void PaintTitleAtlas(PictureSet& pictures, MenuPlace menu) {
    Canvas backdrop(800, 600);
    PaintNightBackdrop(backdrop, 0.0f, 11, 70);
    PaintGameTitle(backdrop, 270, 150, 56);
    Canvas atlas(800, 1176);
    atlas.Draw(backdrop, 0, 0);
    struct Item {
        int column, row, slot;
        const char* text;
    };
    const Item items[] = {
        {0, 0, 0, "マニュアル"},   {0, 1, 1, "はじめから"},   {0, 2, 2, "つづきから"},
        {0, 3, 3, "設定"},         {0, 4, 4, "おまけ"},       {0, 5, 5, "終了"},
        {1, 0, 0, "システム設定"}, {1, 1, 1, "サウンド設定"}, {1, 2, 2, "名前の変更"},
        {1, 5, 5, "もどる"},       {2, 0, 0, "CGアルバム"},   {2, 1, 1, "シーン回想"},
        {2, 5, 5, "もどる"}};
    for (const Item& it : items) {
        int slotX = menu.x, slotY = menu.y + 48 * it.slot;
        PaintMenuCell(atlas, backdrop, 256 * it.column, 608 + 48 * it.row, slotX, slotY, it.text,
                      false);
        PaintMenuCell(atlas, backdrop, 256 * it.column, 896 + 48 * it.row, slotX, slotY, it.text,
                      true);
    }
    pictures["title/title"] = {std::move(atlas), PictureFormat::Png, "script"};
}

} // namespace

void PaintPlate(Canvas& c, float x0, float y0, float x1, float y1, float radius, Rgba fill,
                Rgba border) {
    c.FillRoundRect(x0, y0, x1, y1, radius, fill);
    // A sheen on the upper half, kept inside the rounded shape.
    c.FillRoundRect(x0 + 2, y0 + 2, x1 - 2, (y0 + y1) / 2, radius * 0.8f, {255, 255, 255, 18});
    c.StrokeRoundRect(x0 + 0.5f, y0 + 0.5f, x1 - 0.5f, y1 - 0.5f, radius, 1.2f, border);
}

void PaintNightBackdrop(Canvas& c, float hue, uint32_t seed, float schoolX) {
    Rgba top = Mix({8, 12, 40, 255}, {26, 10, 46, 255}, hue);
    Rgba mid = Mix({30, 48, 110, 255}, {70, 40, 110, 255}, hue);
    Rgba low = Mix({90, 110, 170, 255}, {150, 100, 150, 255}, hue);
    Sky(c, c.Height(), {top, top, mid, low});
    MilkyWay(c, 120, 0, 760, 420, 60, seed);
    Stars(c, 0, 0, c.Width(), c.Height() * 3 / 4, 260, seed + 1, 0.9f);
    Moon(c, 690, 96, 34);
    Rgba hill{14, 18, 40, 255};
    c.FillEllipse(200, 660, 520, 150, Mix(hill, {40, 40, 80, 255}, 0.3f));
    c.FillEllipse(700, 690, 420, 170, hill);
    SchoolBuilding(c, schoolX, 560, 300, 110, {30, 34, 60, 255}, {40, 50, 90, 255}, 0.15f,
                   seed + 2);
    c.FillRect(schoolX + 120, 405, schoolX + 160, 452, {30, 34, 60, 255});
    c.FillEllipse(schoolX + 140, 428, 12, 12, {230, 225, 200, 255});
    Tree(c, schoolX - 40, 572, 120, {18, 30, 40, 255}, {20, 20, 30, 255});
    Tree(c, schoolX + 340, 580, 140, {16, 26, 36, 255}, {20, 20, 30, 255});
    c.FillRect(0, 560, static_cast<float>(c.Width()), static_cast<float>(c.Height()),
               {10, 12, 28, 255});
    Vignette(c, 0.5f);
}

void PaintInterface(PictureSet& pictures, MenuPlace menu) {
    PaintSystemAtlas(pictures);
    PaintTitleAtlas(pictures, menu);
    PaintManual(pictures);
    PaintRouteSelection(pictures);
    PaintBrand(pictures);
}

} // namespace velmor::mksample
