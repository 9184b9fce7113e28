// The view tree on tiny screens: which area each kind of change redraws (seen as the
// pixels a frame rewrites), drawing and hit order, frame skipping, repaints, rotation
// units, deep nesting, who frees views and surfaces, presentation and the menus' hover
// tracker.
#include "dxdraw/DxScreenSurface32.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/DxSurface32.h"
#include "dxdraw/DxSurfaceSprite32.h"
#include "dxdraw/HoverTracker.h"
#include "misc/InputState.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace velmor::DxDraw {
namespace {

constexpr uint32_t kMarker = 0x00FF00; // opaque green: never drawn by a test sprite

uint32_t PixelAt(const DxSurface32* s, int32_t x, int32_t y) {
    uint32_t v = 0;
    std::memcpy(&v, s->GetPixelAddress(x, y), 4);
    return v; // 0xTTRRGGBB
}

constexpr uint32_t Opaque(uint32_t rgb) {
    return rgb;
}
constexpr uint32_t kCleared = 0xFF000000; // transparent black

// An opaque surface of one colour.
ComPtr<DxSurface32> Solid(int32_t w, int32_t h, uint32_t rgb) {
    ComPtr<DxSurface32> s = CreateSurface(32);
    EXPECT_TRUE(s->Create(w, h));
    s->Fill(nullptr, rgb, 255);
    s->ResetDirty();
    return s;
}

class ViewTree : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.Create(24, 12)); }

    DxSprite* AddSprite(ssGroup& parent, int x, int y, int w, int h, uint32_t rgb) {
        DxSprite* sprite = parent.AddChild(std::make_unique<DxSprite>(Solid(w, h, rgb)));
        sprite->SetPosition(x, y);
        return sprite;
    }
    void Frame() {
        DrawContext ctx;
        root.Draw(ctx);
    }
    // Paints the back buffer with the marker, so the next frame shows what it rewrote.
    void Mark() { root.GetBackBuffer()->Fill(nullptr, kMarker, 255); }
    // The bounding box of the pixels the last frame rewrote.
    RECT Rewritten() const {
        RECT box;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 24; ++x) {
                if (PixelAt(root.GetBackBuffer(), x, y) != kMarker) {
                    box = UnionRects(box, RECT{x, y, x + 1, y + 1});
                }
            }
        }
        return box;
    }
    uint32_t At(int x, int y) const { return PixelAt(root.GetBackBuffer(), x, y); }

    DxScreenSurface32 root;
};

TEST_F(ViewTree, MovedSpriteRedrawsOldAndNewArea) {
    DxSprite* sprite = AddSprite(root, 0, 0, 4, 4, 0x0000FF);
    Frame();
    EXPECT_EQ(At(3, 3), Opaque(0x0000FF));
    Mark();
    sprite->SetPosition(10, 0);
    Frame();
    EXPECT_EQ(Rewritten(), (RECT{0, 0, 14, 4}));
    EXPECT_EQ(At(0, 0), kCleared);
    EXPECT_EQ(At(10, 0), Opaque(0x0000FF));
    Mark();
    Frame(); // nothing changed: nothing is redrawn
    EXPECT_TRUE(Rewritten().IsEmpty());
}

TEST_F(ViewTree, PartlyChangedSurfaceRedrawsOnlyTheChangedPart) {
    struct Case {
        RECT source;
        POINT at;
        RECT changed;  // in the surface
        RECT expected; // on screen
    };
    const Case cases[] = {
        {{0, 0, 8, 8}, {5, 2}, {2, 2, 4, 4}, {7, 4, 9, 6}},
        // A cell from the middle of an atlas: the change is placed relative to the cell.
        {{4, 0, 12, 8}, {10, 2}, {6, 2, 8, 4}, {12, 4, 14, 6}},
        // A change outside the cell redraws nothing.
        {{4, 0, 12, 8}, {10, 2}, {0, 0, 2, 2}, {}},
    };
    for (const Case& c : cases) {
        ComPtr<DxSurface32> atlas = Solid(16, 8, 0x0000FF);
        SpriteCell cell;
        cell.width = int16_t(c.source.Width());
        cell.height = int16_t(c.source.Height());
        cell.source = c.source;
        DxSprite* sprite = root.AddChild(std::make_unique<DxSprite>(atlas, &cell, 0u));
        sprite->SetPosition(int(c.at.x), int(c.at.y));
        Frame();
        Mark();
        atlas->Fill(&c.changed, 0xFF0000, 255);
        Frame();
        EXPECT_EQ(Rewritten(), c.expected) << c.expected.left;
        sprite->Destroy();
        Frame();
    }
}

TEST_F(ViewTree, SurfaceSpriteRedrawsWhatIsDrawnIntoIt) {
    auto* sprite = root.AddChild(std::make_unique<DxSurfaceSprite32>(8, 8));
    sprite->SetPosition(4, 2);
    Frame();
    EXPECT_EQ(At(5, 3), kCleared); // made fully transparent
    Mark();
    sprite->FillRect(2, 2, 2, 2, 0x0000FF, 255);
    Frame();
    EXPECT_EQ(Rewritten(), (RECT{6, 4, 8, 6}));
    EXPECT_EQ(At(6, 4), Opaque(0x0000FF));
    // Dropping a second reference takes it out of the tree; the last one frees it.
    int32_t live = DxSurface::LiveSurfaces();
    ComPtr<DxSurfaceSprite32>::Share(sprite).Reset();
    EXPECT_EQ(sprite->GetRefCount(), 1);
    EXPECT_EQ(root.GetLastChild(), nullptr);
    ComPtr<DxSurfaceSprite32>::Adopt(sprite).Reset();
    EXPECT_EQ(DxSurface::LiveSurfaces(), live - 1);
}

TEST_F(ViewTree, HiddenGroupClearsItsChildrenAndDrawsNothing) {
    auto* group = root.AddChild(std::make_unique<DxDrawGroup>());
    group->SetPosition(3, 1);
    AddSprite(*group, 2, 2, 4, 4, 0x0000FF);
    AddSprite(*group, 10, 0, 2, 2, 0xFF0000);
    Frame();
    EXPECT_EQ(At(5, 3), Opaque(0x0000FF));
    EXPECT_EQ(At(13, 1), Opaque(0xFF0000));
    Mark();
    group->Hide();
    Frame();
    EXPECT_EQ(Rewritten(), (RECT{5, 1, 15, 7}));
    EXPECT_EQ(At(5, 3), kCleared);
    EXPECT_EQ(At(13, 1), kCleared);
    Mark();
    group->Show();
    Frame();
    EXPECT_EQ(At(5, 3), Opaque(0x0000FF));
}

TEST_F(ViewTree, RemovedSpriteClearsWhereItWasLastDrawn) {
    AddSprite(root, 0, 0, 24, 12, 0xFF0000); // background
    DxSprite* sprite = AddSprite(root, 6, 4, 3, 3, 0x0000FF);
    Frame();
    sprite->SetPosition(7, 4); // moved but not yet drawn there
    Mark();
    sprite->Destroy();
    Frame();
    EXPECT_EQ(Rewritten(), (RECT{6, 4, 9, 7}));
    EXPECT_EQ(At(6, 4), Opaque(0xFF0000));
}

// The screen clears the redrawn area before drawing, except under a bottom picture that
// overwrites all of it; whatever the bottom view is, no pixel keeps the old frame.
TEST_F(ViewTree, RedrawnAreaIsClearedUnlessAPlainCopyCoversIt) {
    struct Case {
        const char* what;
        RECT sprite;      // where the bottom sprite lands
        uint32_t flags;   // its blend flags
        RECT surfaceClip; // the clip rectangle of its surface (in a 24 x 12 surface)
        bool inGroup;     // under a group instead of directly under the screen
        POINT probe;      // a pixel to check
        uint32_t expected;
    };
    const RECT all{0, 0, 24, 12};
    const Case cases[] = {
        {"full plain copy", all, 0, all, false, {20, 5}, Opaque(0x0000FF)},
        {"full plain copy in a group", all, 0, all, true, {20, 5}, Opaque(0x0000FF)},
        {"partial plain copy", {0, 0, 12, 12}, 0, all, false, {20, 5}, kCleared},
        {"copy through source alpha", all, blend::kSourceAlpha, all, false, {20, 5}, kCleared},
        {"surface clipped", all, 0, {0, 0, 12, 12}, false, {20, 5}, kCleared},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(root.Create(24, 12));
        ssGroup* parent = &root;
        if (c.inGroup) {
            parent = root.AddChild(std::make_unique<DxDrawGroup>());
        }
        DxSprite* sprite = AddSprite(*parent, c.sprite.left, c.sprite.top, c.sprite.Width(),
                                     c.sprite.Height(), 0x0000FF);
        sprite->Params().flags = c.flags;
        if (c.flags == blend::kSourceAlpha) {
            sprite->GetSurface()->SetAlpha(nullptr, 0); // wholly transparent
        }
        sprite->GetSurface()->SetClipRect(c.surfaceClip);
        Frame();
        Mark();
        root.OnMessage(view::kRepaint, ToArg(&all), 0);
        EXPECT_EQ(At(c.probe.x, c.probe.y), c.expected);
        while (ssView* child = root.GetLastChild()) {
            child->Destroy();
        }
    }
}

TEST_F(ViewTree, LaterSpriteDrawsOnTopAndIsHitFirst) {
    DxSprite* below = AddSprite(root, 0, 0, 6, 6, 0x0000FF);
    auto* group = root.AddChild(std::make_unique<DxDrawGroup>());
    group->SetPosition(2, 2);
    DxSprite* above = AddSprite(*group, 2, 2, 6, 6, 0xFF0000);
    Frame();
    EXPECT_EQ(At(3, 3), Opaque(0x0000FF));
    EXPECT_EQ(At(5, 5), Opaque(0xFF0000));

    auto hit = [&](int x, int y) {
        POINT p{x, y};
        ssView* found = nullptr;
        root.OnMessage(view::kHitTest, ToArg(&p), ToArg(&found));
        EXPECT_EQ(p, (POINT{x, y})); // the point is given back unchanged
        return found;
    };
    EXPECT_EQ(hit(5, 5), above);
    EXPECT_EQ(hit(9, 9), above); // the last pixel of the cell
    EXPECT_EQ(hit(10, 10), nullptr);
    EXPECT_EQ(hit(3, 3), below);
    above->Hide();
    EXPECT_EQ(hit(5, 5), below);
    above->Show();
    group->Hide();
    EXPECT_EQ(hit(5, 5), below);
}

TEST_F(ViewTree, FrameSkipDrawsOneFrameInFour) {
    DxSprite* sprite = AddSprite(root, 0, 0, 2, 2, 0x0000FF);
    Frame();
    root.SetFrameSkip(3);
    std::vector<int> drawn;
    for (int i = 0; i < 9; ++i) {
        sprite->SetPosition(i, 0);
        Frame();
        drawn.push_back(sprite->GetChangeFlags() == 0 ? 1 : 0);
    }
    // The skip count starts full; changes made meanwhile are drawn together.
    EXPECT_EQ(drawn, (std::vector<int>{0, 0, 0, 1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(At(7, 0), Opaque(0x0000FF));
    EXPECT_EQ(At(0, 0), kCleared);

    root.SetFrameSkip(0);
    EXPECT_EQ(root.GetFrameSkipCount(), 0);
    sprite->SetPosition(20, 0);
    Frame();
    EXPECT_EQ(At(20, 0), Opaque(0x0000FF));
}

TEST_F(ViewTree, RepaintKeepsPendingChanges) {
    DxSprite* sprite = AddSprite(root, 0, 0, 2, 2, 0x0000FF);
    Frame();
    sprite->SetPosition(10, 0);
    Mark();
    RECT window{20, 8, 22, 10};
    root.OnMessage(view::kRepaint, ToArg(&window), 0);
    EXPECT_EQ(Rewritten(), (RECT{0, 0, 22, 10}));
    EXPECT_NE(sprite->GetChangeFlags(), 0u);
    Mark();
    Frame(); // the next frame draws the same area again
    EXPECT_EQ(Rewritten(), (RECT{0, 0, 22, 10}));
    EXPECT_EQ(At(10, 0), Opaque(0x0000FF));
}

// The same changes drawn frame by frame and only at the end come to the same picture: the
// frames nobody sees leave the back buffer alone, and the first frame seen draws where
// every one of them changed something (a move, a hidden group, a removed sprite, a
// surface drawn into).
TEST_F(ViewTree, UnseenFramesAreDrawnByTheNextSeenFrame) {
    DxScreenSurface32 every;
    ASSERT_TRUE(every.Create(24, 12));
    struct Scene {
        DxSprite* moving;
        DxDrawGroup* group;
        DxSprite* removed;
        ComPtr<DxSurface32> drawnInto;
    };
    auto build = [&](DxScreenSurface32& r) {
        Scene s{AddSprite(r, 0, 0, 4, 4, 0x0000FF), r.AddChild(std::make_unique<DxDrawGroup>()),
                AddSprite(r, 18, 8, 3, 3, 0xFF0000), Solid(6, 3, 0x00FFFF)};
        AddSprite(*s.group, 8, 0, 3, 3, 0xFFFF00);
        r.AddChild(std::make_unique<DxSprite>(s.drawnInto))->SetPosition(2, 8);
        return s;
    };
    const std::vector<std::function<void(Scene&)>> changes = {
        [](Scene& s) { s.moving->SetPosition(5, 1); },
        [](Scene& s) { s.group->Hide(); },
        [](Scene& s) {
            RECT part{1, 1, 3, 2};
            s.drawnInto->Fill(&part, 0x808080, 255);
        },
        [](Scene& s) {
            s.removed->Destroy();
            s.moving->SetPosition(12, 6);
        },
    };
    Scene once = build(root), often = build(every);
    Frame();
    DrawContext seen;
    every.Draw(seen);
    auto pixels = [](const DxScreenSurface32& r) {
        std::vector<uint32_t> out;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 24; ++x) {
                out.push_back(PixelAt(r.GetBackBuffer(), x, y));
            }
        }
        return out;
    };
    const std::vector<uint32_t> before = pixels(root);
    DrawContext unseen;
    unseen.seen = false;
    for (const auto& change : changes) {
        change(once);
        root.Draw(unseen);
        EXPECT_EQ(pixels(root), before);
        change(often);
        every.Draw(seen);
    }
    EXPECT_NE(pixels(every), before);
    Frame();
    EXPECT_EQ(pixels(root), pixels(every));
}

TEST(Transform, RotationUnitsAreSixtyFiveThousandFiveHundredThirtySixATurn) {
    struct Case {
        int32_t angle;
        int16_t x, y;
    };
    const Case cases[] = {
        {16384, 0, 10}, {16384 + 65536, 0, 10}, {-16384, 0, -10}, {32768, -10, 0}, {0, 10, 0}};
    for (const Case& c : cases) {
        Matrix4 m;
        m.Rotate(0, 0, c.angle);
        int16_t x = 0, y = 0;
        m.Map(10, 0, 0, x, y);
        EXPECT_EQ(x, c.x) << c.angle;
        EXPECT_EQ(y, c.y) << c.angle;
    }
}

TEST_F(ViewTree, RotatedGroupPlacesItsChildren) {
    auto* group = root.AddChild(std::make_unique<DxDrawGroup>());
    group->SetPosition(12, 2);
    group->SetTransformFlags(xform::kRotation);
    group->SetRotation(0, 0, 16384);
    DxSprite* sprite = AddSprite(*group, 5, 0, 2, 2, 0x0000FF);
    Frame();
    EXPECT_EQ(sprite->GetNewRect(), (RECT{12, 7, 14, 9}));
    EXPECT_EQ(At(12, 7), Opaque(0x0000FF));
    POINT p{0, 0};
    sprite->LocalToScreen(&p, 1);
    EXPECT_EQ(p, (POINT{12, 7}));

    // Bounds take the scale of the group and its parents, not the rotation.
    group->SetTransformFlags(xform::kScale);
    group->SetScale(2, 1.5f);
    group->SetSize(10, 5);
    RECT bounds;
    group->GetBounds(bounds);
    EXPECT_EQ(bounds, (RECT{12, 2, 32, 9}));
    // A sprite told its content changed without a surface is redrawn whole, not read.
    sprite->SetSurface(nullptr);
    Frame();
    sprite->Invalidate(change::kContent);
    Frame();
}

TEST_F(ViewTree, NestingBeyondTheMatrixStackStillDraws) {
    ssGroup* parent = &root;
    for (int i = 0; i < 140; ++i) {
        parent = parent->AddChild(std::make_unique<DxDrawGroup>());
    }
    AddSprite(*parent, 1, 1, 2, 2, 0x0000FF);
    Frame();
    EXPECT_EQ(At(1, 1), Opaque(0x0000FF));
    EXPECT_EQ(Transform::Depth(), 0);
    int count = 0;
    root.Dispatch(view::kRouteSelf, view::kCount, ToArg(&count), 0);
    EXPECT_EQ(count, 142);
}

TEST_F(ViewTree, RemovingTheFocusMovesItToTheNextChild) {
    DxSprite* a = AddSprite(root, 0, 0, 1, 1, 0x0000FF);
    DxSprite* b = AddSprite(root, 0, 0, 1, 1, 0x0000FF);
    root.SetFocus(a);
    EXPECT_TRUE(a->GetFlags() & view::kFocused);
    a->Destroy();
    EXPECT_EQ(root.GetFocus(), b);
    b->Destroy();
    EXPECT_EQ(root.GetFocus(), nullptr);
    EXPECT_EQ(root.GetLastChild(), nullptr);
}

TEST_F(ViewTree, SpriteKeepsItsSurfaceAfterTheCreatorDropsIt) {
    int32_t live = DxSurface::LiveSurfaces();
    ComPtr<DxSurface32> first = Solid(2, 2, 0x0000FF);
    DxSprite* sprite = root.AddChild(std::make_unique<DxSprite>(first));
    first.Reset();
    EXPECT_EQ(DxSurface::LiveSurfaces(), live + 1);
    Frame();
    EXPECT_EQ(At(1, 1), Opaque(0x0000FF));
    // Showing another surface frees the first; the sprite going frees the second.
    sprite->SetSurface(Solid(2, 2, 0xFF0000));
    EXPECT_EQ(DxSurface::LiveSurfaces(), live + 1);
    Frame();
    EXPECT_EQ(At(1, 1), Opaque(0xFF0000));
    sprite->Destroy();
    EXPECT_EQ(DxSurface::LiveSurfaces(), live);
}

// A leaf that counts how often it is freed.
class CountedView : public DxDrawView {
public:
    explicit CountedView(int& freed) : m_freed(freed) {}
    ~CountedView() override { ++m_freed; }

private:
    int& m_freed;
};

TEST(ViewOwnership, AGroupFreesEachChildItHoldsExactlyOnce) {
    int freed = 0;
    {
        DxDrawGroup outer;
        outer.AddChild(std::make_unique<CountedView>(freed));
        DxDrawGroup* inner = outer.AddChild(std::make_unique<DxDrawGroup>());
        CountedView* kept = inner->AddChild(std::make_unique<CountedView>(freed));
        inner->AddChild(std::make_unique<CountedView>(freed))->Destroy();
        EXPECT_EQ(freed, 1); // destroyed at once, and out of its group
        EXPECT_EQ(inner->GetLastChild(), kept);
        inner->Destroy();
        EXPECT_EQ(freed, 2);
        EXPECT_NE(outer.GetLastChild(), nullptr);
    }
    EXPECT_EQ(freed, 3); // the one left under the outer group goes with it
}

TEST_F(ViewTree, PresentsTheRedrawnAreaThroughThePlatform) {
    HeadlessPlatform platform(HeadlessOptions{}, ReplayScript{});
    SetPlatform(&platform);
    AddSprite(root, 3, 2, 2, 2, 0x0000FF);
    DrawContext ctx;
    ctx.present = true;
    root.Draw(ctx);
    SetPlatform(nullptr);
    const std::vector<uint8_t>& frame = platform.Frame();
    ASSERT_GE(frame.size(), size_t(800 * 600 * 4));
    EXPECT_EQ(frame[(2 * 800 + 3) * 4], 0xFF); // blue of the sprite's first pixel
    EXPECT_EQ(frame[(2 * 800 + 5) * 4], 0x00);
}

TEST(HoverTracker, MouseTakesTheSelectionOnlyWhenItMoves) {
    const RECT rects[] = {{0, 0, 10, 10}, {0, 10, 10, 20}};
    HoverTracker t;
    EXPECT_EQ(t.Track(rects, 2, 5, 5, nullptr), 0);
    EXPECT_EQ(t.changed, 1);
    EXPECT_EQ(t.Track(rects, 2, 5, 5, nullptr), 0);
    EXPECT_EQ(t.changed, 0);
    t.selection = 1;                                // moved by the keys
    EXPECT_EQ(t.Track(rects, 2, 5, 5, nullptr), 1); // the mouse rests: the keys' choice holds
    EXPECT_EQ(t.Track(rects, 2, 5, 5, nullptr), 1);
    EXPECT_EQ(t.Track(rects, 2, 6, 5, nullptr), 0); // the mouse moved
    EXPECT_EQ(t.previous, 1);
    EXPECT_EQ(t.Track(rects, 2, 9, 19, nullptr), 1); // right and bottom edges are outside
    EXPECT_EQ(t.Track(rects, 2, 10, 19, nullptr), -1);
    EXPECT_EQ(t.changed, 1);
    EXPECT_EQ(t.lastHit, -1);
    EXPECT_EQ(t.Track(rects, 2, 10, 19, nullptr), -1);
    EXPECT_EQ(t.changed, 0);
}

// The cursor keys move the selection over three layouts: a column (the title), a row (the
// manual's buttons) and a grid with a hidden member (the thumbnail pages).
TEST(HoverTracker, CursorKeysMoveToTheNearestUsableRectangleThatWay) {
    const RECT column[] = {{0, 0, 10, 10}, {0, 20, 10, 30}, {0, 40, 10, 50}};
    const RECT row[] = {{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}};
    // 0 1 2
    // 3 4 5   (4 cannot be used)
    const RECT grid[] = {{0, 0, 10, 10},  {20, 0, 30, 10},  {40, 0, 50, 10},
                         {0, 20, 10, 30}, {20, 20, 30, 30}, {40, 20, 50, 30}};
    auto notFour = [](int32_t i) { return i != 4; };
    struct Case {
        const char* what;
        const RECT* rects;
        int32_t from;
        uint32_t keys;
        int32_t expected;
        bool gridRule;
    } cases[] = {
        {"nothing selected: the first given", column, -1, kDownBit, 1, false},
        {"down the column", column, 0, kDownBit, 1, false},
        {"up from the top goes round", column, 0, kUpBit, 2, false},
        {"right in a column: the next in order", column, 1, kRightBit, 2, false},
        {"left in a column: the previous", column, 1, kLeftBit, 0, false},
        {"right along the row", row, 0, kRightBit, 1, false},
        {"down in a row: the next", row, 2, kDownBit, 0, false},
        {"down the grid", grid, 0, kDownBit, 3, true},
        {"over the unusable one", grid, 3, kRightBit, 5, true},
        {"up from beside it", grid, 5, kUpBit, 2, true},
        {"down onto it is refused: the nearer usable below", grid, 1, kDownBit, 3, true},
    };
    for (const Case& c : cases) {
        HoverTracker t;
        t.selection = c.from;
        const int32_t changed = t.Navigate(c.rects, c.rects == grid ? 6 : 3, c.keys, 1,
                                           c.gridRule ? std::function<bool(int32_t)>(notFour)
                                                      : std::function<bool(int32_t)>());
        EXPECT_EQ(t.selection, c.expected) << c.what;
        EXPECT_EQ(changed, 1) << c.what;
        EXPECT_EQ(t.previous, c.from) << c.what;
    }
    HoverTracker t;
    EXPECT_EQ(t.Navigate(column, 3, kConfirmBit, 1), 0); // not a cursor key
    EXPECT_EQ(t.selection, -1);
}

} // namespace
} // namespace velmor::DxDraw
