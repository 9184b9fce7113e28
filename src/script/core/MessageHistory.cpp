/*
 * Keeps the newest kMaxEntries messages while counting every append, so DropNewerThan can cut back
 * to an earlier count even after old entries fell off.
 */
#include "script/core/MessageHistory.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace velmor {

void MessageHistory::Append(std::u16string text, std::u16string voice) {
    m_entries.push_back(Entry{std::move(text), std::move(voice)});
    ++m_appended;
    while (m_entries.size() > kMaxEntries) {
        m_entries.pop_front();
    }
}

void MessageHistory::DropNewerThan(size_t appended) {
    if (appended >= m_appended) {
        return;
    }
    // Example: with 70 appended and 60 kept, cutting back to 65 drops the 5 newest. Cutting back
    // to 5 drops all 60 kept and sets the count to 5.
    const size_t newer = std::min(m_appended - appended, m_entries.size());
    m_entries.erase(m_entries.end() - std::ptrdiff_t(newer), m_entries.end());
    m_appended = appended;
}

} // namespace velmor
