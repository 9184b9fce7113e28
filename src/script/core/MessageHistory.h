// The message history the backlog shows: the newest messages, oldest first, each with
// the voice that was paired with it.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace velmor {

class MessageHistory {
public:
    static constexpr size_t kMaxEntries = 60;

    struct Entry {
        std::u16string text;  // with the player's names in place of #1 and #2
        std::u16string voice; // upper-cased; empty when no voice was paired
    };

    // Appends an entry; the oldest goes when there would be more than kMaxEntries.
    void Append(std::u16string text, std::u16string voice);
    void Clear() {
        m_entries.clear();
        m_appended = 0;
    }
    // How many entries were appended since the history was last emptied.
    size_t Appended() const { return m_appended; }
    // Drops the entries appended after the first `appended` (as far as they are still kept):
    // the history as it was when Appended() gave that count.
    void DropNewerThan(size_t appended);
    const std::deque<Entry>& Entries() const { return m_entries; }
    // The newest entry, or null when there is none.
    const Entry* Newest() const { return m_entries.empty() ? nullptr : &m_entries.back(); }

private:
    std::deque<Entry> m_entries;
    size_t m_appended = 0;
};

} // namespace velmor
