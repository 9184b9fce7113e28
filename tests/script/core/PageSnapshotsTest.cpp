// The pages a step back returns to: the newest 100 behind the one that plays, oldest first;
// a page that showed no text gives way to the next; the first page of a run has none before.
#include "script/core/PageSnapshots.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace velmor {
namespace {

PageSnapshot Page(int32_t page) {
    PageSnapshot snapshot;
    snapshot.game.page = page;
    snapshot.historyCount = size_t(page) * 2;
    return snapshot;
}

// Pages `first` to `last`, each showing text.
void Read(PageSnapshots& pages, int32_t first, int32_t last) {
    for (int32_t page = first; page <= last; ++page) {
        pages.PageStarts(Page(page));
        pages.ShowsText();
    }
}

// The pages the steps back reach, one after another, until none is left before.
std::vector<int32_t> StepsBack(PageSnapshots& pages) {
    std::vector<int32_t> reached;
    while (pages.CanStepBack()) {
        std::optional<PageSnapshot> back = pages.TakeStepBack();
        reached.push_back(back->game.page);
        EXPECT_EQ(back->historyCount, size_t(back->game.page) * 2);
        // The run plays on from it, and records it again as it begins.
        pages.PageStarts(*back);
        pages.ShowsText();
    }
    return reached;
}

TEST(PageSnapshotsTest, StepsGoBackPageByPageToTheFirstOfARunShorterThanTheRing) {
    PageSnapshots pages;
    EXPECT_FALSE(pages.CanStepBack());
    EXPECT_EQ(pages.TakeStepBack(), std::nullopt);
    Read(pages, 0, 0);
    EXPECT_FALSE(pages.CanStepBack()); // the first page of a run
    Read(pages, 1, 4);
    EXPECT_EQ(StepsBack(pages), (std::vector<int32_t>{3, 2, 1, 0}));
    // At the first page a step back that came all the same starts it again.
    EXPECT_EQ(pages.TakeStepBack()->game.page, 0);
    EXPECT_EQ(pages.Count(), 0u);
}

TEST(PageSnapshotsTest, TheRingKeepsTheHundredPagesBeforeTheOneThatPlays) {
    PageSnapshots pages;
    Read(pages, 0, 249);
    EXPECT_EQ(pages.Count(), PageSnapshots::kPagesBack + 1);
    const std::vector<int32_t> reached = StepsBack(pages);
    ASSERT_EQ(reached.size(), 100u);
    EXPECT_EQ(reached.front(), 248);
    EXPECT_EQ(reached.back(), 149);
}

TEST(PageSnapshotsTest, APageWithoutTextIsPassedOverAndReadOnFromAgain) {
    // Page 2 asks with a choice and no text of its own after page 1's; page 3 follows the
    // choice; 4 is a route selection alone, 5 follows it. Steps back land on the pages with
    // text before each, from which the run meets the choice again.
    PageSnapshots pages;
    Read(pages, 0, 1);
    pages.PageStarts(Page(2));
    Read(pages, 3, 3);
    pages.PageStarts(Page(4));
    Read(pages, 5, 5);
    EXPECT_EQ(StepsBack(pages), (std::vector<int32_t>{3, 1, 0}));

    // While a page without text plays, a step back goes to the page before it.
    Read(pages, 1, 1);
    pages.PageStarts(Page(2));
    ASSERT_TRUE(pages.CanStepBack());
    EXPECT_EQ(pages.TakeStepBack()->game.page, 1);
}

} // namespace
} // namespace velmor
