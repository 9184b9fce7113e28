// The message window: its panel and text view, the frames each opening and closing
// effect takes and the state it leaves, closing and waiting, and the animation task
// going with its window.
#include "dxdraw/DxMessWindow.h"
#include "TextTestSupport.h"
#include "dxdraw/DxDrawGroup.h"
#include "misc/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velmor::TextScript {
namespace {

namespace text = DxDraw::text;

// Every task record can be made: nothing of a window is left in the pool.
void ExpectPoolAllFree() {
    std::vector<ActTask*> made;
    for (int i = 0; i < kActRecords - kActLevels; ++i) {
        made.push_back(MakeAct(nullptr, nullptr));
    }
    EXPECT_THROW(MakeAct(nullptr, nullptr), ExceptionHandleT);
    for (ActTask* t : made) {
        FreeAct(t);
    }
}

class MessWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = root.AddChild(std::make_unique<DxMessWindow>(100, 40, 4, 6, 8, 2, true));
    }
    // Frames until the animation ends, at most `limit`.
    int RunAnimation(int limit = 500) {
        int n = 0;
        while (window->IsAnimating() && n < limit) {
            frames.Step();
            ++n;
        }
        return n;
    }
    void ExpectPanelWhole() {
        DxDraw::DxSurfaceSprite32* panel = window->GetPanel();
        EXPECT_EQ(panel->Params().level, 128);
        EXPECT_EQ(panel->GetCell().source, (RECT{0, 0, 100, 40}));
        EXPECT_EQ(panel->GetCell().width, 100);
        EXPECT_EQ(panel->GetCell().height, 40);
        EXPECT_EQ(panel->GetX(), 0);
        EXPECT_EQ(panel->GetY(), 0);
    }

    test::TextFrames frames;
    DxDraw::DxDrawGroup root;
    DxMessWindow* window = nullptr;
};

TEST_F(MessWindowTest, HoldsAnOpaqueBlackPanelAndTheTextView) {
    std::vector<ssView*> children = window->Children();
    ASSERT_EQ(children.size(), 2u);
    DxDraw::DxSurfaceSprite32* panel = window->GetPanel();
    DxMessView2* view = window->GetView();
    EXPECT_EQ(children[0], static_cast<ssView*>(panel));
    EXPECT_EQ(children[1], static_cast<ssView*>(view));
    EXPECT_EQ(test::PixelAt(*panel, 99, 39), 0u); // black, opaque
    EXPECT_EQ(panel->Params().flags, DxDraw::blend::kOpacity);
    ExpectPanelWhole();
    EXPECT_EQ(view->GetWidth(), 90);
    EXPECT_EQ(view->GetHeight(), 30);
    EXPECT_EQ(view->GetX(), 4);
    EXPECT_EQ(view->GetY(), 8);
    EXPECT_EQ(view->GetTextFlags(), text::kBold | text::kShadow | text::kAntialias);
    EXPECT_EQ(test::PixelAt(*view, 0, 0), test::kTransparent);
}

TEST_F(MessWindowTest, EachEffectTakesItsFramesAndEndsWhole) {
    struct Case {
        int32_t effect;
        bool opening;
        int frames;
        RECT firstCell; // the panel's cell before the first frame
        int16_t firstLevel;
    };
    const RECT whole{0, 0, 100, 40};
    const Case cases[] = {
        {DxMessWindow::kEffectNone, true, 0, whole, 128},
        {DxMessWindow::kEffectNone, false, 0, whole, 128},
        {DxMessWindow::kEffectFade, true, 64, whole, 0}, // 2 levels a frame up to 128
        {DxMessWindow::kEffectFade, false, 64, whole, 128},
        // From the two middle columns (or rows) 8 pixels a side a frame, and back.
        {DxMessWindow::kEffectHorizontal, true, 7, {49, 0, 51, 40}, 128},
        {DxMessWindow::kEffectHorizontal, false, 7, whole, 128},
        {DxMessWindow::kEffectVertical, true, 3, {0, 19, 100, 21}, 128},
        {DxMessWindow::kEffectVertical, false, 3, whole, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "effect " << c.effect << " opening " << c.opening);
        // Opening starts from a hidden window, closing from an open one.
        window->SetEffect(DxMessWindow::kEffectNone);
        c.opening ? window->CloseAnimated() : window->OpenAnimated();
        ASSERT_EQ(window->IsVisible(), !c.opening);
        window->SetEffect(c.effect);
        c.opening ? window->OpenAnimated() : window->CloseAnimated();
        if (c.effect != DxMessWindow::kEffectNone) {
            EXPECT_TRUE(window->IsVisible());
            EXPECT_FALSE(window->GetView()->IsVisible());
            EXPECT_EQ(window->GetPanel()->GetCell().source, c.firstCell);
            EXPECT_EQ(window->GetPanel()->GetX(), c.firstCell.left);
            EXPECT_EQ(window->GetPanel()->GetY(), c.firstCell.top);
            EXPECT_EQ(window->GetPanel()->Params().level, c.firstLevel);
        }
        EXPECT_EQ(RunAnimation(), c.frames);
        EXPECT_EQ(window->IsVisible(), c.opening);
        EXPECT_EQ(window->GetView()->IsVisible(), c.opening);
        ExpectPanelWhole();
    }
}

TEST_F(MessWindowTest, CloseAndWaitStepsFramesUntilClosed) {
    for (bool levels : {true, false}) {
        SCOPED_TRACE(levels);
        frames.runLevels = levels;
        window->SetEffect(DxMessWindow::kEffectFade);
        window->OpenAnimated();
        RunAnimation();
        const int start = frames.frame;
        window->CloseAndWait();
        EXPECT_EQ(frames.frame - start, 64);
        EXPECT_FALSE(window->IsVisible());
        EXPECT_FALSE(window->IsAnimating());
        ExpectPanelWhole();
    }
    ExpectPoolAllFree();
}

TEST_F(MessWindowTest, AnimationGoesWithItsWindow) {
    // A closing started half-way through the opening replaces it.
    window->SetEffect(DxMessWindow::kEffectHorizontal);
    window->OpenAnimated();
    frames.Step(3);
    window->CloseAnimated();
    EXPECT_FALSE(window->GetView()->IsVisible());
    EXPECT_EQ(RunAnimation(), 7);
    // A window destroyed while it opens frees its task; the frames go on.
    window->SetEffect(DxMessWindow::kEffectFade);
    window->OpenAnimated();
    frames.Step(3);
    window->Destroy();
    frames.Step(3);
    ExpectPoolAllFree();
}

TEST_F(MessWindowTest, APoolFreedUnderTheAnimationEndsIt) {
    window->SetEffect(DxMessWindow::kEffectVertical);
    window->OpenAnimated();
    frames.Step();
    FreeActLevels();
    EXPECT_FALSE(window->IsAnimating());
    EXPECT_TRUE(window->GetView()->IsVisible());
    ExpectPanelWhole();
    StartActPool();
    window->Destroy(); // must not touch the new pool
    ExpectPoolAllFree();
}

} // namespace
} // namespace velmor::TextScript
