#include "textscript/BlockCache.h"

#include <algorithm>

namespace velmor::TextScript {

BlockCache::~BlockCache() {
    FreeMany(m_heap, m_blocks.data(), m_count);
}

void* BlockCache::Refill() {
    m_count = AllocateMany(m_heap, BlockSize(m_heap), m_blocks.data(), kBatch);
    if (m_count == 0) {
        return nullptr;
    }
    // Handed out from the back: reversed, the blocks go out in address order.
    std::reverse(m_blocks.begin(), m_blocks.begin() + static_cast<ptrdiff_t>(m_count));
    return m_blocks[--m_count];
}

void BlockCache::Spill() {
    // The newer half stays for the next Take.
    FreeMany(m_heap, m_blocks.data(), kBatch);
    std::copy(m_blocks.begin() + kBatch, m_blocks.end(), m_blocks.begin());
    m_count -= kBatch;
}

} // namespace velmor::TextScript
