/*
 * Paints the manual's pages and button atlas, the route selection's background, buttons and turn
 * banner, and the brand logo, each stored in the PictureSet under the name the engine asks for,
 * with its format and a group tag. Route buttons are cut from the backdrop they sit on, so each
 * cell carries its background; that backdrop must be finished before the buttons are cut and is
 * moved into the set only afterwards.
 */
#include "MenuScreens.h"

#include "InterfacePainter.h"
#include "LabelPainter.h"
#include "SceneKit.h"

#include <array>
#include <cmath>
#include <string>

namespace velmor::mksample {

namespace {

const Rgba kFooter{16, 22, 58, 255};
const Rgba kGold{242, 206, 132, 255};
const Rgba kPale{236, 240, 255, 255};
const Rgba kInkText{40, 44, 80, 255};

// A manual page: its heading and five pairs of a key or control with its explanation.
struct ManualPage {
    const char* heading;
    std::array<std::pair<const char*, const char*>, 5> lines;
};

const std::array<ManualPage, 4> kManualPages = {{
    {"基本の操作",
     {{{"左クリック／Enter", "文章を読み進めます"},
       {"右クリック／Esc", "ウィンドウを隠します"},
       {"Ctrl（押している間）", "文章を早送りします"},
       {"選択肢", "マウスで選んで左クリック"},
       {"F12", "ゲームを終了します"}}}},
    {"ウィンドウのボタン",
     {{{"履歴", "これまでの文章を読み返します"},
       {"スキップ", "読んだ文章を飛ばします"},
       {"オート", "自動で読み進めます"},
       {"Qセーブ", "今の場面をすぐに保存します"},
       {"Qロード", "最後のQセーブから再開します"}}}},
    {"履歴の画面",
     {{{"ホイール／↑↓", "一行ずつ送ります"},
       {"つまみ", "ドラッグで大きく動かします"},
       {"顔をクリック", "その声をもう一度聞きます"},
       {"右クリック／Esc", "履歴を閉じます"},
       {"メニュー", "文字とオートの速さを選べます"}}}},
    {"タイトル画面",
     {{{"はじめから", "物語を最初から始めます"},
       {"つづきから", "保存した場面から再開します"},
       {"設定", "画面・音・主人公の名前"},
       {"おまけ", "CGアルバムとシーン回想"},
       {"解放", "見た絵と場面が増えていきます"}}}},
}};

// Index 0 to 3 selects the page, the star seed 40 + index and the name title/rm_base1 to
// title/rm_base4.
void PaintManualPage(PictureSet& pictures, int index) {
    const ManualPage& page = kManualPages[index];
    Canvas c(800, 600);
    c.VerticalGradient(0, 0, 800, 520, {{34, 44, 96, 255}, {70, 80, 140, 255}});
    Stars(c, 0, 0, 800, 200, 90, 40 + index, 0.6f);
    c.FillRect(0, 520, 800, 600, kFooter);
    c.FillRect(0, 520, 800, 522, kGold);
    Sparkle(c, 54, 58, 14, kGold);
    DrawText(c, page.heading, 80, 40, 36, kPale, Align::Left);
    DrawText(c, ("操作説明　" + std::to_string(index + 1) + "／4").c_str(), 760, 50, 20,
             {200, 210, 255, 255}, Align::Right);
    // The card is painted on its own canvas so it can first cast a blurred shadow 4 pixels below
    // where the card itself is then drawn at (40, 100).
    Canvas card(720, 400);
    card.FillRoundRect(0, 0, 720, 400, 20, {250, 247, 238, 255});
    c.DropShadow(card, 40, 104, 8, 0.6f);
    c.Draw(card, 40, 100);
    for (int i = 0; i < 5; ++i) {
        // Rows are 74 apart from 126: the fifth has y 422 and its plate ends at 462, inside the
        // card's bottom at 500.
        float y = 126.0f + 74 * i;
        PaintPlate(c, 64, y - 4, 318, y + 40, 18, {36, 48, 110, 255}, {120, 140, 220, 255});
        // 191 is the middle of the plate from 64 to 318; the explanation starts 24 pixels past its
        // right edge.
        DrawText(c, page.lines[i].first, 191, y + 7, 22, kPale, Align::Centre, 0.0f);
        DrawText(c, page.lines[i].second, 342, y + 7, 24, kInkText, Align::Left, 0.0f);
        // Separators go only between rows, four for five rows.
        if (i < 4) {
            c.FillRect(64, y + 56, 736, y + 57, {210, 205, 190, 255});
        }
    }
    DrawText(c, "ページ送り", 440, 548, 20, {200, 210, 255, 255}, Align::Left, 0.0f);
    pictures["title/rm_base" + std::to_string(index + 1)] = {std::move(c), PictureFormat::Jpeg,
                                                             "script"};
}

// The manual's buttons lie on its footer bar; their cells carry the bar's colour, so they
// look the same however they are blended.
void PaintManualButtons(PictureSet& pictures) {
    // Two columns (normal, hover) by three rows on a 56-pixel pitch, each circle 50 across: 56 +
    // 50 = 106 wide and 112 + 50 = 162 tall.
    Canvas c(106, 162, kFooter);
    for (int row = 0; row < 3; ++row) {
        for (int hover = 0; hover < 2; ++hover) {
            float x = 56.0f * hover, y = 56.0f * row;
            Rgba ring = hover ? kGold : Rgba{150, 170, 240, 255};
            Rgba fill = hover ? Rgba{70, 80, 160, 255} : Rgba{34, 44, 100, 255};
            c.FillEllipse(x + 25, y + 25, 22, 22, fill);
            c.StrokeEllipse(x + 25, y + 25, 22, 22, 2, ring);
            Rgba mark = hover ? Rgba{255, 236, 190, 255} : kPale;
            if (row == 0) { // next
                c.FillPolygon({{x + 19, y + 14}, {x + 35, y + 25}, {x + 19, y + 36}}, mark);
            } else if (row == 1) { // previous
                c.FillPolygon({{x + 31, y + 14}, {x + 15, y + 25}, {x + 31, y + 36}}, mark);
            } else { // close
                c.Line(x + 17, y + 17, x + 33, y + 33, 3.5f, mark);
                c.Line(x + 33, y + 17, x + 17, y + 33, 3.5f, mark);
            }
        }
    }
    pictures["title/rm_parts"] = {std::move(c), PictureFormat::Png, "script"};
}

// left and width give the horizontal span the button is cut from on the route backdrop.
struct Route {
    const char* id;
    const char* label;
    int left, width;
};

// Single routes are 170 wide on a 186 pitch; each double route spans two of them, 186 + 170 = 356.
const std::array<Route, 6> kRoutes = {{{"A", "音楽室", 36, 170},
                                       {"B", "図書室", 222, 170},
                                       {"C", "屋上", 408, 170},
                                       {"D", "旧校舎", 594, 170},
                                       {"AB", "音楽室か図書室", 36, 356},
                                       {"CD", "屋上か旧校舎", 408, 356}}};

// A small picture of the place, inside a w x h window of the card.
void PaintRouteIcon(Canvas& c, char place, float x, float y, float w, float h) {
    // The scene is drawn on a canvas the window's size and then placed at (x, y) with a thin
    // frame.
    Canvas v(static_cast<int>(w), static_cast<int>(h));
    switch (place) {
    case 'A':
        v.VerticalGradient(0, 0, v.Width(), v.Height(), {{20, 30, 80, 255}, {60, 70, 130, 255}});
        Moon(v, w * 0.78f, h * 0.25f, h * 0.12f);
        GrandPiano(v, w * 0.3f, h * 0.55f, w / 520, {14, 14, 20, 255});
        break;
    case 'B':
        v.Fill({30, 20, 16, 255});
        Bookshelf(v, 4, 6, w - 4, h - 10, 5);
        v.Glow(w / 2, h * 0.8f, w * 0.5f, {255, 220, 140, 90});
        break;
    case 'C':
        v.VerticalGradient(0, 0, v.Width(), v.Height(), {{8, 10, 40, 255}, {40, 50, 110, 255}});
        Stars(v, 0, 0, v.Width(), v.Height() * 2 / 3, 40, 9, 1.0f);
        WireFence(v, 0, h * 0.62f, w, h, 12, {120, 130, 150, 255});
        break;
    // Any letter besides A, B and C, here D, gets the old building.
    default:
        v.VerticalGradient(0, 0, v.Width(), v.Height(), {{20, 16, 30, 255}, {50, 40, 40, 255}});
        v.FillRect(w * 0.15f, h * 0.45f, w * 0.85f, h, {70, 50, 36, 255});
        v.FillPolygon({{w * 0.08f, h * 0.48f}, {w * 0.5f, h * 0.2f}, {w * 0.92f, h * 0.48f}},
                      {50, 36, 30, 255});
        v.FillRect(w * 0.42f, h * 0.7f, w * 0.58f, h, {255, 200, 120, 255});
        break;
    }
    c.Draw(v, static_cast<int>(x), static_cast<int>(y));
    c.StrokeRoundRect(x, y, x + w, y + h, 4, 1.5f, {200, 200, 230, 200});
}

void PaintRouteButton(PictureSet& pictures, const Canvas& backdrop, const Route& r, int hover) {
    // Rows 197 to 497 of the backdrop, below the heading and its gold rule at 150.
    Canvas c = backdrop.Crop(r.left, 197, r.width, 300);
    float w = static_cast<float>(r.width);
    if (hover) {
        c.Glow(w / 2, 150, w * 0.7f, {255, 220, 150, 60});
    }
    PaintPlate(c, 4, 4, w - 4, 296, 16, hover ? Rgba{54, 60, 130, 235} : Rgba{16, 20, 54, 215},
               hover ? kGold : Rgba{150, 170, 240, 255});
    std::string id = r.id;
    // One letter: one icon 28 narrower than the button, 142 for width 170. Two letters: two icons
    // side by side, (356 − 42) / 2 = 157 each, at x 14 and 185.
    float iconW = id.size() == 1 ? w - 28 : (w - 42) / 2;
    for (size_t i = 0; i < id.size(); ++i) {
        PaintRouteIcon(c, id[i], 14 + i * (iconW + 14), 20, iconW, 170);
    }
    DrawText(c, r.label, w / 2, 214, id.size() == 1 ? 28 : 26,
             hover ? Rgba{255, 236, 190, 255} : kPale);
    Sparkle(c, w / 2, 268, hover ? 10.0f : 7.0f, kGold);
    // For example select/SEL_AB_1 for the hovered double route.
    std::string name = std::string("select/SEL_") + r.id + "_" + std::to_string(hover);
    pictures[name] = {std::move(c), PictureFormat::Png, "script"};
}

// The banner behind the turn caption, which the engine writes itself ("ターン 1") in the
// player's font into the rows 284 to 316: the middle of the band stays free of any text
// of its own and of the sparkles, and only a quiet line of guidance sits under it.
void PaintTurnBanner(PictureSet& pictures) {
    Canvas c(800, 600);
    for (int y = 220; y < 380; ++y) {
        // Alpha 220 × (1 − t²) with t the distance from row 300 over 80: 220 at row 300, 165 at
        // 260 and 340, 0 at 220.
        float t = std::fabs(y - 300) / 80.0f;
        c.FillRect(0, static_cast<float>(y), 800, y + 1.0f,
                   {10, 14, 44, static_cast<uint8_t>(220 * (1 - t * t))});
    }
    c.FillRect(0, 242, 800, 244, WithAlpha(kGold, 220));
    c.FillRect(0, 356, 800, 358, WithAlpha(kGold, 220));
    // The sparkles leave out 260 to 540, where the engine's caption goes.
    for (float x : {60.0f, 160.0f, 260.0f, 540.0f, 640.0f, 740.0f}) {
        Sparkle(c, x, 300, 5, WithAlpha(kGold, 160));
    }
    DrawText(c, "行き先を選んでください", 400, 326, 20, {210, 215, 255, 255});
    pictures["turnbg"] = {std::move(c), PictureFormat::Png, "script"};
}

} // namespace

void PaintManual(PictureSet& pictures) {
    for (int i = 0; i < 4; ++i) {
        PaintManualPage(pictures, i);
    }
    PaintManualButtons(pictures);
}

// Hue 0.35 tints the sky part way to violet; seed 23 fixes its stars.
void PaintRouteSelection(PictureSet& pictures) {
    Canvas bg(800, 600);
    PaintNightBackdrop(bg, 0.35f, 23);
    DrawText(bg, "どこを探しに行こう？", 400, 92, 40, kPale);
    bg.FillRect(200, 150, 600, 152, WithAlpha(kGold, 200));
    // The buttons are cut from bg after its heading and rule are drawn and before bg is moved into
    // the set.
    for (const Route& r : kRoutes) {
        PaintRouteButton(pictures, bg, r, 0);
        PaintRouteButton(pictures, bg, r, 1);
    }
    pictures["select/selbg"] = {std::move(bg), PictureFormat::Jpeg, "script"};
    PaintTurnBanner(pictures);
}

void PaintBrand(PictureSet& pictures) {
    Canvas c(800, 600);
    // A three-stop gradient, dark at the top and bottom and lighter in the middle behind the
    // emblem.
    c.VerticalGradient(0, 0, 800, 600, {{4, 6, 20, 255}, {16, 20, 52, 255}, {4, 6, 20, 255}});
    Stars(c, 0, 0, 800, 600, 120, 77, 0.5f);
    c.Glow(400, 250, 160, {120, 140, 255, 60});
    Sparkle(c, 400, 250, 70, kGold);
    c.StrokeEllipse(400, 250, 96, 96, 2, WithAlpha(kGold, 200));
    DrawText(c, "velmor works", 400, 372, 44, kPale);
    DrawText(c, "ヴェルモア工房", 400, 432, 24, {190, 200, 240, 255});
    // The logo is the only TIFF this file produces.
    pictures["brand"] = {std::move(c), PictureFormat::Tiff, "script"};
}

} // namespace velmor::mksample
