// Laying characters into a surface with DrawChar on tiny surfaces: the rectangle each
// style dirties, the advance of half-width and full-width characters, wrapping before a
// character, scrolling with the bottom strip cleared (and the callback keeping the
// pixels), line feeds, the callback's events, and the order and places of the shadow,
// outline, bold and fill passes.
#include "TextTestSupport.h"
#include "dxdraw/DxSurface32.h"
#include "dxdraw/TextFont.h"
#include "dxdraw/TextState.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace velmor::DxDraw {
namespace {

using test::kTransparent;
using test::PixelAt;
using test::Pixels;

constexpr char16_t kMincho[] = u"ＭＳ 明朝";

// Built once, on first use, and shared by every test that draws with a 16-pixel face.
ComPtr<TextFont> SharedMincho16() {
    static ComPtr<TextFont> font = [] {
        ComPtr<TextFont> f = TextFont::Create();
        f->SetFace(kMincho, 16);
        return f;
    }();
    return font;
}

// Clears the dirty rectangle after filling, so a test sees only what it draws itself.
ComPtr<DxSurface32> Transparent(int32_t w, int32_t h) {
    ComPtr<DxSurface32> s = CreateSurface(32);
    EXPECT_TRUE(s->Create(w, h));
    s->Fill(nullptr, 0, 0);
    s->ResetDirty();
    return s;
}

// True when any pixel in r differs from kTransparent.
bool AnyCovered(const DxSurface32& s, const RECT& r) {
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (PixelAt(s, x, y) != kTransparent) {
                return true;
            }
        }
    }
    return false;
}

class DrawCharTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(64, 32); }
    // A fresh surface and state, a text rectangle over the whole surface, and Record as callback
    // with this fixture as its data.
    void Reset(int32_t w, int32_t h) {
        surface = Transparent(w, h);
        state = TextState{};
        state.font = SharedMincho16();
        state.textRect = RECT{0, 0, w, h};
        state.callback = &Record;
        state.callbackData = this;
        events.clear();
    }
    int Draw(char32_t ch) { return surface->DrawChar(&state, ch); }
    POINT Cursor() const { return POINT{state.x, state.y}; }

    // Logs each event with its character and returns the preset answer for that event; answers has
    // one entry for each of the five events used here.
    static int Record(TextState* s, DxSurface32*, int event, uint32_t ch) {
        auto* self = static_cast<DrawCharTest*>(s->callbackData);
        self->events.emplace_back(event, ch);
        return self->answers[event];
    }

    ComPtr<DxSurface32> surface;
    TextState state;
    std::vector<std::pair<int, uint32_t>> events;
    int answers[5] = {};
};

// A plain 16-pixel character at (4, 4) dirties 4..20; bold widens it by one and shadow adds one to
// the right and below (18 by 17), outline grows it by one on every side, and the advance stays 16
// in every case.
TEST_F(DrawCharTest, DirtiesTheCellGrownByTheStyle) {
    struct Case {
        uint32_t flags;
        RECT dirty; // for a 16-pixel character at (4, 4)
    };
    const Case cases[] = {
        {0, {4, 4, 20, 20}},
        {text::kBold | text::kShadow, {4, 4, 22, 21}}, // 18 × 17
        {text::kOutline, {3, 3, 21, 21}},
        {text::kBold | text::kShadow | text::kOutline, {3, 3, 23, 22}},
        {text::kOutlineOnly | text::kAntialias, {3, 3, 21, 21}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Reset(64, 32);
        state.flags = c.flags;
        state.x = state.y = 4;
        EXPECT_EQ(Draw(U'漢'), 1);
        EXPECT_EQ(surface->GetDirtyRect(), c.dirty);
        EXPECT_EQ(Cursor(), (POINT{20, 4}));
        EXPECT_TRUE(AnyCovered(*surface, c.dirty));
        EXPECT_EQ(events, (std::vector<std::pair<int, uint32_t>>{{0, U'漢'}, {1, U'漢'}}));
    }
}

// Half-width characters advance 8, half the 16-pixel height; 0xFF60 counts as full width.
TEST_F(DrawCharTest, AdvancesHalfTheHeightForHalfWidthCharacters) {
    struct Case {
        char32_t ch;
        int32_t advance;
    };
    const Case cases[] = {
        {U'A', 8}, {0xFF71, 8}, {0xFF9F, 8}, {0x00E9, 8}, {U'漢', 16}, {0xFF60, 16}, {0x3042, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(uint32_t(c.ch));
        state.x = 0;
        Draw(c.ch);
        EXPECT_EQ(state.x, c.advance);
    }
    // Spacing is added after each character: 8 + 2 gives 10, and TextWidth counts it once per
    // character.
    state.charSpacing = 2;
    state.x = 0;
    Draw(0xFF71);
    EXPECT_EQ(state.x, 10);
    EXPECT_EQ(state.TextWidth(u"Aｱ漢", 3), 8 + 8 + 16 + 3 * 2);

    // Proportional widths are measured: in a proportional face an "i" is narrower
    // than a half-width cell and a "W" wider.
    state.charSpacing = 0;
    // In proportional mode the advance is measured from the face instead of taken from the cell.
    state.flags = text::kProportional;
    state.font = TextFont::Create();
    state.font->SetFace(u"ＭＳ Ｐ明朝", 16);
    for (auto [ch, wider] : {std::pair{U'i', false}, std::pair{U'W', true}}) {
        state.x = 0;
        Draw(ch);
        EXPECT_GT(state.x, 2);
        EXPECT_EQ(state.x > 8, wider) << state.x;
    }
}

// At x 32 a 16-pixel character would end at 48, past the right edge of 40, so it wraps to x 0 and
// y 16 + 4 = 20, is drawn there and advances to 16; event 2 comes between events 0 and 1.
TEST_F(DrawCharTest, WrapsBeforeACharacterThatDoesNotFit) {
    Reset(64, 48);
    state.textRect = RECT{0, 0, 40, 48};
    state.lineSpacing = 4;
    state.x = 32;
    Draw(U'漢');
    EXPECT_EQ(Cursor(), (POINT{16, 20}));
    EXPECT_EQ(events, (std::vector<std::pair<int, uint32_t>>{{0, U'漢'}, {2, U'漢'}, {1, U'漢'}}));
    EXPECT_FALSE(AnyCovered(*surface, RECT{0, 0, 64, 20}));
    EXPECT_TRUE(AnyCovered(*surface, RECT{0, 20, 16, 36}));

    // A half-width character still fits where a full-width one does not.
    state.x = 32;
    state.y = 0;
    Draw(U'A');
    EXPECT_EQ(Cursor(), (POINT{40, 0}));
    // A line feed takes no room: it ends the line without an empty one.
    Draw(U'\n');
    EXPECT_EQ(Cursor(), (POINT{0, 20}));
}

// With the cursor at y 32, the next line would end below the surface, so the text scrolls up one
// 16-pixel line and the character is drawn at y 16; an answer of 1 to the scroll event keeps the
// top pixels where they were.
TEST_F(DrawCharTest, ScrollsUpALineAndClearsTheBottomStrip) {
    for (int veto : {0, 1}) {
        SCOPED_TRACE(veto);
        Reset(32, 32);
        Draw(U'上');
        state.x = 0;
        state.y = 16;
        Draw(U'下');
        const std::vector<uint32_t> before = Pixels(*surface);
        surface->ResetDirty();
        events.clear();
        answers[text::kEventScroll] = veto;
        state.x = 0;
        state.y = 32; // below the last line
        Draw(U'中');
        EXPECT_EQ(Cursor(), (POINT{16, 16}));
        EXPECT_EQ(surface->GetDirtyRect(), (RECT{0, 0, 32, 32}));
        EXPECT_EQ(events,
                  (std::vector<std::pair<int, uint32_t>>{{0, U'中'}, {4, U'中'}, {1, U'中'}}));
        // The top line is the old bottom line, or stays when the callback keeps it.
        const std::vector<uint32_t> after = Pixels(*surface);
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 32; ++x) {
                // Scrolled, the top rows come from 16 rows lower; kept, they come from the same
                // rows.
                const size_t from = size_t(veto ? y : y + 16) * 32 + x;
                ASSERT_EQ(after[size_t(y) * 32 + x], before[from]) << x << "," << y;
            }
        }
        // The bottom strip holds only the new character, on transparent pixels.
        ComPtr<DxSurface32> alone = Transparent(32, 32);
        TextState fresh;
        fresh.font = SharedMincho16();
        fresh.textRect = RECT{0, 0, 32, 32};
        fresh.y = 16;
        alone->DrawChar(&fresh, U'中');
        for (int y = 16; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                ASSERT_EQ(PixelAt(*surface, x, y), PixelAt(*alone, x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(DrawCharTest, LineFeedMovesTheCursorOnly) {
    state.flags = text::kBold | text::kShadow;
    state.lineSpacing = 3;
    Draw(U'字');
    surface->ResetDirty();
    events.clear();
    const std::vector<uint32_t> before = Pixels(*surface);
    // Character 10 moves the cursor to y 16 + 3 = 19; bold and shadow add nothing to the line
    // height, and event 3 is sent without drawing.
    EXPECT_EQ(Draw(10), 1);
    EXPECT_EQ(Cursor(), (POINT{0, 19}));
    EXPECT_TRUE(surface->GetDirtyRect().IsEmpty());
    EXPECT_EQ(Pixels(*surface), before);
    EXPECT_EQ(events, (std::vector<std::pair<int, uint32_t>>{{0, 10}, {3, 10}}));
}

TEST_F(DrawCharTest, ACharacterTheCallbackHandlesIsNotDrawn) {
    // An answer of 1 before drawing means the callback has handled the character: DrawChar still
    // returns 1, but nothing is drawn, the cursor stays and no further events follow.
    answers[text::kEventBefore] = 1;
    EXPECT_EQ(Draw(U'字'), 1);
    EXPECT_EQ(Cursor(), (POINT{0, 0}));
    EXPECT_TRUE(surface->GetDirtyRect().IsEmpty());
    EXPECT_EQ(events.size(), 1u);

    // A surface without a bitmap takes no text.
    ComPtr<DxSurface32> empty = CreateSurface(32);
    answers[text::kEventBefore] = 0;
    EXPECT_EQ(empty->DrawChar(&state, U'字'), 0);
}

TEST_F(DrawCharTest, DrawsShadowThenOutlineThenFillAtTheirPlaces) {
    const uint32_t fill = 0x0000FF, shadow = 0x00FF00, outline = 0xFF0000;
    struct Pass {
        int dx, dy;
        uint32_t colour;
    };
    // The outline is the glyph drawn at the eight neighbouring offsets.
    const std::vector<Pass> ring = {{-1, -1, outline}, {0, -1, outline}, {1, -1, outline},
                                    {-1, 0, outline},  {1, 0, outline},  {-1, 1, outline},
                                    {0, 1, outline},   {1, 1, outline}};
    // The shadow of an outlined glyph is the outline ring moved by (1, 1).
    const std::vector<Pass> shadowBlock = {{0, 0, shadow}, {1, 0, shadow}, {2, 0, shadow},
                                           {0, 1, shadow}, {2, 1, shadow}, {0, 2, shadow},
                                           {1, 2, shadow}, {2, 2, shadow}};
    auto join = [](std::vector<std::vector<Pass>> parts) {
        std::vector<Pass> all;
        for (auto& p : parts) {
            all.insert(all.end(), p.begin(), p.end());
        }
        return all;
    };
    struct Case {
        uint32_t flags;
        std::vector<Pass> passes;
    };
    const std::vector<Case> cases = {
        {text::kShadow, {{1, 1, shadow}, {0, 0, fill}}},
        {text::kBold, {{0, 0, fill}, {1, 0, fill}}},
        {text::kBold | text::kShadow, {{1, 1, shadow}, {2, 1, shadow}, {0, 0, fill}, {1, 0, fill}}},
        {text::kOutline, join({ring, {{0, 0, fill}}})},
        {text::kOutlineOnly | text::kAntialias, ring},
        {text::kShadow | text::kOutline | text::kBold | text::kAntialias,
         join({{{1, 1, shadow}},
               shadowBlock,
               {{3, 0, shadow}, {3, 1, shadow}, {3, 2, shadow}},
               ring,
               {{2, -1, outline}, {2, 0, outline}, {2, 1, outline}},
               {{0, 0, fill}, {1, 0, fill}}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        Reset(32, 32);
        state.flags = c.flags;
        state.colour = fill;
        state.shadowColour = shadow;
        state.outlineColour = outline;
        // The glyph lands at the text rectangle's corner plus the cursor: (4 + 2, 6 + 0) = (6, 6),
        // which is where the expected passes are placed.
        state.textRect = RECT{4, 6, 32, 32};
        state.x = 2;
        Draw(U'永');

        ComPtr<DxSurface32> expected = Transparent(32, 32);
        GlyphContext ctx;
        // The passes are rendered in the listed order, because each one overwrites the pixels of
        // the earlier ones.
        SharedMincho16()->Begin(ctx, expected.Get(), (c.flags & text::kAntialias) != 0);
        for (const Pass& p : c.passes) {
            RECT changed;
            SharedMincho16()->RenderGlyph(ctx, 6 + p.dx, 6 + p.dy, U'永', p.colour, 16, 16,
                                          changed);
        }
        SharedMincho16()->End(ctx);
        EXPECT_EQ(Pixels(*surface), Pixels(*expected));
    }
}

} // namespace
} // namespace velmor::DxDraw
