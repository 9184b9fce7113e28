// A few blocks of one block heap kept at hand: a script takes and gives back its
// nodes and operands by the ten thousand, and taking them from the heap and giving
// them back many at a time saves a lock and a chunk search for each.
#pragma once

#include "act/FixedHeap.h"

#include <array>
#include <cstddef>

namespace velmor::TextScript {

class BlockCache {
public:
    explicit BlockCache(FixedHeap* heap) : m_heap(heap) {}
    // Gives every block it holds back to the heap.
    ~BlockCache();
    BlockCache(const BlockCache&) = delete;
    BlockCache& operator=(const BlockCache&) = delete;

    // A block of the heap; none when the heap has none left.
    void* Take() { return m_count > 0 ? m_blocks[--m_count] : Refill(); }
    // Keeps a block of this heap for the next Take, or gives it back to the heap.
    void Give(void* block) {
        if (m_count == m_blocks.size()) {
            Spill();
        }
        m_blocks[m_count++] = block;
    }

private:
    static constexpr size_t kBatch = 64;

    // Takes a batch from the heap and hands out its first block.
    void* Refill();
    // Gives the older half back to the heap.
    void Spill();

    FixedHeap* m_heap;
    std::array<void*, 2 * kBatch> m_blocks{};
    size_t m_count = 0;
};

} // namespace velmor::TextScript
