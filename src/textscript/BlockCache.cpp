#include "textscript/BlockCache.h"

#include <algorithm>

namespace velmor::TextScript {

BlockCache::~BlockCache() {
    FreeMany(heap_, blocks_.data(), count_);
}

void* BlockCache::Refill() {
    count_ = AllocateMany(heap_, BlockSize(heap_), blocks_.data(), kBatch);
    if (count_ == 0) {
        return nullptr;
    }
    // Handed out from the back: reversed, the blocks go out in address order.
    std::reverse(blocks_.begin(), blocks_.begin() + static_cast<ptrdiff_t>(count_));
    return blocks_[--count_];
}

void BlockCache::Spill() {
    // The newer half stays for the next Take.
    FreeMany(heap_, blocks_.data(), kBatch);
    std::copy(blocks_.begin() + kBatch, blocks_.end(), blocks_.begin());
    count_ -= kBatch;
}

} // namespace velmor::TextScript
