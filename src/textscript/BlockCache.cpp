#include "textscript/BlockCache.h"

#include <algorithm>

namespace velmor::TextScript {

BlockCache::~BlockCache() {
    FreeMany(heap_, blocks_.data(), count_);
}

void* BlockCache::Take() {
    if (count_ == 0) {
        count_ = AllocateMany(heap_, BlockSize(heap_), blocks_.data(), kBatch);
        if (count_ == 0) {
            return nullptr;
        }
        // Handed out from the back: reversed, the blocks go out in address order.
        std::reverse(blocks_.begin(), blocks_.begin() + static_cast<ptrdiff_t>(count_));
    }
    return blocks_[--count_];
}

void BlockCache::Give(void* block) {
    if (count_ == blocks_.size()) {
        // The older half goes back; the newer half is kept for the next Take.
        FreeMany(heap_, blocks_.data(), kBatch);
        std::copy(blocks_.begin() + kBatch, blocks_.end(), blocks_.begin());
        count_ -= kBatch;
    }
    blocks_[count_++] = block;
}

} // namespace velmor::TextScript
