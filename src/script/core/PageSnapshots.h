// The pages a step back returns to: where each page of the run began, kept in memory as a
// save keeps a game (its page, scene and variables) with the length of the message history
// at that moment. A page counts once it has shown a message, because only such a page waits
// for the player; a page that passes without text (a jump, a route selection) is replaced by
// the next one, so a step back over it lands on the page before it.
#pragma once

#include "script/saves/SaveDatabase.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace velmor {

struct PageSnapshot {
    LoadedSlot game;         // the page, its scene and its variables, as a load restores them
    size_t historyCount = 0; // messages appended to the history before the page began
};

class PageSnapshots {
public:
    // How many pages behind the one that plays a step back can reach.
    static constexpr size_t kPagesBack = 100;

    // A page begins (also the first page of a run): it becomes the newest, in place of
    // the newest when that one showed no message.
    void PageStarts(PageSnapshot page);
    // The newest page showed a message.
    void ShowsText();
    // Whether there is a page before the one that plays to go back to.
    bool CanStepBack() const { return m_pages.size() >= 2; }
    // Takes the page a step back returns to: the one before the page that plays, which is
    // dropped with it (the run that starts there again records it anew). At the first page
    // of a run that page itself; none when nothing was recorded.
    std::optional<PageSnapshot> TakeStepBack();
    // A run starts or ends.
    void Clear();

    size_t Count() const { return m_pages.size(); }

private:
    struct Entry {
        PageSnapshot page;
        bool showedText = false;
    };
    std::deque<Entry> m_pages; // oldest first; all but the newest showed a message
};

} // namespace velmor
