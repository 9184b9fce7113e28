#include "script/core/MessageHistory.h"

#include <utility>

namespace velmor {

void MessageHistory::Append(std::u16string text, std::u16string voice) {
    m_entries.push_back(Entry{std::move(text), std::move(voice)});
    while (m_entries.size() > kMaxEntries) {
        m_entries.pop_front();
    }
}

} // namespace velmor
