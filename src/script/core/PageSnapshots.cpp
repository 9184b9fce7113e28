/*
 * Keeps page snapshots in a deque, oldest first, holding at most kPagesBack + 1 entries.
 */
#include "script/core/PageSnapshots.h"

#include <utility>

namespace velmor {

void PageSnapshots::PageStarts(PageSnapshot page) {
    // A newest page that showed no message is replaced, so only pages that waited for the player
    // stay behind the one that plays.
    if (!m_pages.empty() && !m_pages.back().showedText) {
        m_pages.pop_back();
    }
    m_pages.push_back(Entry{std::move(page), false});
    // The page that plays and kPagesBack before it.
    while (m_pages.size() > kPagesBack + 1) {
        m_pages.pop_front();
    }
}

void PageSnapshots::ShowsText() {
    if (!m_pages.empty()) {
        m_pages.back().showedText = true;
    }
}

std::optional<PageSnapshot> PageSnapshots::TakeStepBack() {
    if (m_pages.empty()) {
        return std::nullopt;
    }
    // With two or more pages, the playing page is dropped and the one before it is returned. With
    // one page, that page itself is returned, leaving the deque empty.
    if (CanStepBack()) {
        m_pages.pop_back();
    }
    PageSnapshot target = std::move(m_pages.back().page);
    m_pages.pop_back();
    return target;
}

void PageSnapshots::Clear() {
    m_pages.clear();
}

} // namespace velmor
