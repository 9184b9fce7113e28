#include "act/FixedHeap.h"

#include "lib/Format.h"
#include "platform/Platform.h"

#include <algorithm>
#include <bit>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace velmor {

namespace {

// The chunk header of the stored layout: its size, lock, block area, block size,
// block count and free count in 48 bytes. Those bytes stay reserved at the front of
// every chunk so that the block count formula holds; the live fields are kept in the
// Chunk object beside the memory. A chunk has no lock of its own: every chunk is
// reached only through its heap, under the heap's lock.
constexpr size_t kHeaderBytes = 48;
// Where the heap reports a broken invariant, in the heap's own numbering.
constexpr const char* kAssertSource = "fixheap";
constexpr int kLineChunkEnd = 70;
constexpr int kLineNoClearBit = 109;

// Header bits plus the worst case of rounding the bitmap up to whole bytes (7 bits)
// and aligning the block area by 4 (3 bytes).
constexpr size_t kOverheadBits = 415;

struct Chunk {
    std::unique_ptr<std::byte[]> memory;
    uint8_t* bitmap = nullptr; // set bit = in use, most significant bit first
    size_t bitmapBytes = 0;
    std::byte* start = nullptr; // block area
    std::byte* end = nullptr;
    size_t blockSize = 0;
    size_t count = 0;
    size_t freeCount = 0;
    size_t firstOpen = 0;    // bitmap bytes before this one are all in use
    uint64_t reciprocal = 0; // 2^64 / blockSize rounded up, for 32-bit offsets
};

size_t RoundUp(size_t value, size_t step) {
    return (value + step - 1) / step * step;
}

// Places the bitmap and the block area for `n` blocks; returns the block area.
std::byte* AreaFor(std::byte* mem, size_t n, size_t alignment) {
    uintptr_t bits = reinterpret_cast<uintptr_t>(mem) + kHeaderBytes + (n + 7) / 8;
    return mem + (RoundUp(bits, alignment) - reinterpret_cast<uintptr_t>(mem));
}

// The largest block count whose aligned area fits; 0 when none does.
size_t FitBlocks(std::byte* mem, size_t size, size_t blockSize, size_t alignment) {
    if (size > std::numeric_limits<size_t>::max() / 8 || size * 8 < kOverheadBits) {
        return 0;
    }
    size_t n = (size * 8 - kOverheadBits) / (blockSize * 8 + 1);
    if (n == 0) {
        return 0;
    }
    // The formula leaves room for an alignment of 4; a coarser one may cost a block,
    // and since blocks are at least one alignment wide, never more than one.
    if (AreaFor(mem, n, alignment) + n * blockSize > mem + size) {
        --n;
    }
    return n;
}

void MarkPadding(Chunk& chunk) {
    // Bits past the last block count as in use, so the scan can never hand them out.
    for (size_t bit = chunk.count; bit < chunk.bitmapBytes * 8; ++bit) {
        chunk.bitmap[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
}

std::unique_ptr<Chunk> MakeChunk(size_t blockSize, size_t blocksPerChunk, size_t alignment) {
    if (blocksPerChunk == 0 || blocksPerChunk > std::numeric_limits<size_t>::max() / blockSize) {
        return nullptr;
    }
    size_t size = blockSize * blocksPerChunk;
    auto chunk = std::make_unique<Chunk>();
    // Only the header and the bitmap are cleared: a script fills and empties chunks
    // by the dozen, and clearing their blocks each time costs more than the rest.
    chunk->memory.reset(new (std::nothrow) std::byte[size]);
    if (!chunk->memory) {
        return nullptr;
    }
    std::byte* mem = chunk->memory.get();
    size_t n = FitBlocks(mem, size, blockSize, alignment);
    if (n == 0) {
        return nullptr;
    }
    chunk->bitmap = reinterpret_cast<uint8_t*>(mem + kHeaderBytes);
    chunk->bitmapBytes = (n + 7) / 8;
    std::memset(mem, 0, kHeaderBytes + chunk->bitmapBytes);
    chunk->start = AreaFor(mem, n, alignment);
    chunk->end = chunk->start + n * blockSize;
    chunk->blockSize = blockSize;
    if (blockSize > 1 && blockSize <= UINT32_MAX) {
        chunk->reciprocal = UINT64_MAX / blockSize + 1;
    }
    chunk->count = n;
    chunk->freeCount = n;
    if (chunk->end > mem + size) {
        FixedHeapAssertFailed("end <= static_cast<char*>(mem_top) + mem_size", kAssertSource,
                              kLineChunkEnd);
    }
    MarkPadding(*chunk);
    return chunk;
}

// The first bitmap byte that may have a clear bit. Every byte before `firstOpen` is
// full, so the scan still finds the lowest clear bit; full stretches after it are
// passed eight bytes at a time.
size_t FirstNotFull(const Chunk& chunk) {
    size_t i = chunk.firstOpen;
    for (; i + 8 <= chunk.bitmapBytes; i += 8) {
        uint64_t word;
        std::memcpy(&word, chunk.bitmap + i, sizeof word);
        if (word != ~uint64_t{0}) {
            break;
        }
    }
    return i;
}

// Takes the first clear bit; the heap is locked and the chunk has a free block.
void* TakeBlock(Chunk& chunk) {
    for (size_t i = FirstNotFull(chunk); i < chunk.bitmapBytes; ++i) {
        uint8_t byte = chunk.bitmap[i];
        if (byte == 0xFF) {
            continue;
        }
        int bit = 0;
        while (byte & (0x80 >> bit)) {
            ++bit;
        }
        chunk.bitmap[i] = static_cast<uint8_t>(byte | (0x80 >> bit));
        --chunk.freeCount;
        chunk.firstOpen = i;
        return chunk.start + (i * 8 + bit) * chunk.blockSize;
    }
    FixedHeapAssertFailed("0", kAssertSource, kLineNoClearBit);
}

void* AllocateFrom(Chunk& chunk, size_t size) {
    if (chunk.freeCount == 0 || size > chunk.blockSize) {
        return nullptr;
    }
    return TakeBlock(chunk);
}

// Takes up to `count` blocks of one chunk, each the first clear bit as TakeBlock would
// take it, but a bitmap byte at a time.
size_t TakeBlocks(Chunk& chunk, void** blocks, size_t count) {
    size_t taken = 0;
    for (size_t i = FirstNotFull(chunk); taken < count && chunk.freeCount > 0; ++i) {
        if (i >= chunk.bitmapBytes) {
            FixedHeapAssertFailed("0", kAssertSource, kLineNoClearBit);
        }
        auto byte = static_cast<unsigned>(chunk.bitmap[i]);
        if (byte == 0xFF) {
            continue;
        }
        for (; byte != 0xFF && taken < count; ++taken) {
            int bit = std::countl_one(static_cast<uint8_t>(byte));
            byte |= 0x80u >> bit;
            blocks[taken] = chunk.start + (i * 8 + static_cast<size_t>(bit)) * chunk.blockSize;
        }
        chunk.freeCount -=
            static_cast<size_t>(std::popcount(byte) - std::popcount(chunk.bitmap[i]));
        chunk.bitmap[i] = static_cast<uint8_t>(byte);
        chunk.firstOpen = i;
    }
    return taken;
}

// The index of the block at `block`, or SIZE_MAX when no block begins there.
size_t IndexOf(const Chunk& chunk, const std::byte* block) {
    size_t offset = static_cast<size_t>(block - chunk.start);
    size_t index = 0;
    size_t rest = 0;
    if (offset <= UINT32_MAX && chunk.reciprocal != 0) {
        // Chunks are far smaller than 4 GiB: quotient and remainder of a 32-bit offset
        // come exactly from multiplying by the reciprocal (Lemire, Kaser and Kurz).
        uint64_t low = chunk.reciprocal * offset;
        index =
            static_cast<size_t>((static_cast<unsigned __int128>(chunk.reciprocal) * offset) >> 64);
        rest = static_cast<size_t>((static_cast<unsigned __int128>(low) * chunk.blockSize) >> 64);
    } else {
        index = offset / chunk.blockSize;
        rest = offset % chunk.blockSize;
    }
    return rest == 0 ? index : SIZE_MAX;
}

// Clears the bit of block `index`; false when that block is not in use. The
// heap is locked.
bool ClearIndex(Chunk& chunk, size_t index) {
    uint8_t mask = static_cast<uint8_t>(0x80 >> (index % 8));
    if (!(chunk.bitmap[index / 8] & mask)) {
        return false; // already free: counting it again would corrupt the chunk
    }
    chunk.bitmap[index / 8] = static_cast<uint8_t>(chunk.bitmap[index / 8] & ~mask);
    ++chunk.freeCount;
    if (index / 8 < chunk.firstOpen) {
        chunk.firstOpen = index / 8;
    }
    return true;
}

// Clears the block's bit; false when the pointer is not a block in use. The
// heap is locked.
bool FreeLocked(Chunk& chunk, std::byte* block) {
    size_t index = IndexOf(chunk, block);
    return index != SIZE_MAX && ClearIndex(chunk, index);
}

} // namespace

struct FixedHeap {
    size_t blockSize = 0;
    size_t alignment = 0;
    size_t blocksPerChunk = 0;
    size_t chunkBlocks = 0;
    std::vector<std::unique_ptr<Chunk>> chunks;
    Chunk* lastServed = nullptr;
    mutable std::mutex lock; // guards the chunk list and every chunk's bitmap and counts
};

FixedHeap* MakeFixedHeap(size_t blockSize, size_t blocksPerChunk, size_t alignment) {
    if (alignment > std::numeric_limits<size_t>::max() / 2 ||
        blockSize > std::numeric_limits<size_t>::max() / 16) {
        return nullptr;
    }
    auto heap = std::make_unique<FixedHeap>();
    heap->alignment = alignment < 4 ? 4 : RoundUp(alignment, 4);
    heap->blockSize = RoundUp(blockSize == 0 ? 1 : blockSize, heap->alignment);
    heap->blocksPerChunk = blocksPerChunk;
    std::unique_ptr<Chunk> first = MakeChunk(heap->blockSize, blocksPerChunk, heap->alignment);
    if (!first) {
        return nullptr;
    }
    heap->chunkBlocks = first->count;
    heap->chunks.push_back(std::move(first));
    return heap.release();
}

void DeleteFixedHeap(FixedHeap* heap) {
    std::unique_ptr<FixedHeap> owned(heap);
}

void* Allocate(FixedHeap* heap, size_t size) {
    if (!heap || size > heap->blockSize) {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(heap->lock);
    if (heap->lastServed) {
        if (void* block = AllocateFrom(*heap->lastServed, size)) {
            return block;
        }
    }
    for (auto& chunk : heap->chunks) {
        if (void* block = AllocateFrom(*chunk, size)) {
            heap->lastServed = chunk.get();
            return block;
        }
    }
    try {
        auto chunk = MakeChunk(heap->blockSize, heap->blocksPerChunk, heap->alignment);
        if (!chunk) {
            return nullptr;
        }
        heap->chunks.push_back(std::move(chunk));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    heap->lastServed = heap->chunks.back().get();
    return AllocateFrom(*heap->lastServed, size);
}

bool Free(FixedHeap* heap, void* block) {
    if (!block) {
        return true;
    }
    if (!heap) {
        return false;
    }
    std::lock_guard<std::mutex> guard(heap->lock);
    auto* p = static_cast<std::byte*>(block);
    for (auto it = heap->chunks.begin(); it != heap->chunks.end(); ++it) {
        Chunk& chunk = **it;
        if (p < chunk.start || p >= chunk.end) {
            continue;
        }
        if (!FreeLocked(chunk, p)) {
            return false;
        }
        if (heap->lastServed == &chunk) {
            heap->lastServed = nullptr;
        }
        if (heap->chunks.size() > 1 && chunk.freeCount == chunk.count) {
            heap->chunks.erase(it);
        }
        return true;
    }
    return false;
}

namespace {

// The chunk whose block area holds `p`, or the end.
std::vector<std::unique_ptr<Chunk>>::iterator ChunkOf(FixedHeap& heap, const std::byte* p) {
    return std::find_if(heap.chunks.begin(), heap.chunks.end(),
                        [p](const auto& c) { return p >= c->start && p < c->end; });
}

// Allocate's choice of chunk: the last-serving one, then the first with a free block,
// then a new one (none when it cannot be made).
Chunk* ServingChunk(FixedHeap& heap) {
    auto hasFree = [](const Chunk& c) { return c.freeCount > 0; };
    if (heap.lastServed && hasFree(*heap.lastServed)) {
        return heap.lastServed;
    }
    for (auto& chunk : heap.chunks) {
        if (hasFree(*chunk)) {
            return chunk.get();
        }
    }
    try {
        auto chunk = MakeChunk(heap.blockSize, heap.blocksPerChunk, heap.alignment);
        if (!chunk) {
            return nullptr;
        }
        heap.chunks.push_back(std::move(chunk));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return heap.chunks.back().get();
}

} // namespace

size_t AllocateMany(FixedHeap* heap, size_t size, void** blocks, size_t count) {
    if (!heap || size > heap->blockSize) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(heap->lock);
    size_t taken = 0;
    while (taken < count) {
        Chunk* chunk = ServingChunk(*heap);
        if (!chunk) {
            break;
        }
        heap->lastServed = chunk;
        taken += TakeBlocks(*chunk, blocks + taken, count - taken);
    }
    return taken;
}

size_t FreeMany(FixedHeap* heap, void* const* blocks, size_t count) {
    if (!heap) {
        return static_cast<size_t>(std::count(blocks, blocks + count, nullptr));
    }
    std::lock_guard<std::mutex> guard(heap->lock);
    size_t freed = 0;
    auto it = heap->chunks.end();
    // Blocks freed together mostly follow one another: the next block's index needs no
    // division.
    const std::byte* last = nullptr;
    size_t lastIndex = 0;
    for (size_t i = 0; i < count; ++i) {
        auto* p = static_cast<std::byte*>(blocks[i]);
        if (!p) {
            ++freed;
            continue;
        }
        if (it == heap->chunks.end() || p < (*it)->start || p >= (*it)->end) {
            last = nullptr;
            it = ChunkOf(*heap, p);
            if (it == heap->chunks.end()) {
                continue;
            }
        }
        size_t index = last && p == last + (*it)->blockSize ? lastIndex + 1 : IndexOf(**it, p);
        if (index == SIZE_MAX || !ClearIndex(**it, index)) {
            continue;
        }
        last = p;
        lastIndex = index;
        ++freed;
        if (heap->lastServed == it->get()) {
            heap->lastServed = nullptr;
        }
        if (heap->chunks.size() > 1 && (*it)->freeCount == (*it)->count) {
            heap->chunks.erase(it);
            it = heap->chunks.end();
        }
    }
    return freed;
}

size_t ChunkCount(const FixedHeap* heap) {
    if (!heap) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(heap->lock);
    return heap->chunks.size();
}

size_t BlocksPerChunk(const FixedHeap* heap) {
    return heap ? heap->chunkBlocks : 0;
}

size_t BlockSize(const FixedHeap* heap) {
    return heap ? heap->blockSize : 0;
}

size_t Alignment(const FixedHeap* heap) {
    return heap ? heap->alignment : 0;
}

size_t BlocksInUse(const FixedHeap* heap) {
    if (!heap) {
        return 0;
    }
    std::lock_guard<std::mutex> guard(heap->lock);
    size_t used = 0;
    for (const auto& chunk : heap->chunks) {
        used += chunk->count - chunk->freeCount;
    }
    return used;
}

void FixedHeapAssertFailed(const char* expression, const char* file, int line) {
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expression, file, line);
    std::fflush(stderr);
    if (HasPlatform()) {
        GetPlatform().MessageBox(
            Format(u"Assertion failed!\n\nFile: %hs\nLine: %d\n\nExpression: %hs", file, line,
                   expression),
            u"VELMOR", mb::kOk | mb::kIconError);
    }
    std::abort();
}

FixedHeap* ArgumentHeap() {
    static FixedHeap* heap = MakeFixedHeap(kArgumentBlockSize, 4096, kArgumentAlignment);
    return heap;
}

FixedHeap* ArgumentCellHeap() {
    static FixedHeap* heap = MakeFixedHeap(kArgumentCellBlockSize, 4096, kArgumentCellAlignment);
    return heap;
}

FixedHeap* VariableHeap() {
    static FixedHeap* heap = MakeFixedHeap(kVariableBlockSize, 4096, kVariableAlignment);
    return heap;
}

FixedHeap* NodeHeap() {
    static FixedHeap* heap = MakeFixedHeap(kNodeBlockSize, 4096, kNodeAlignment);
    return heap;
}

FixedHeap* SizedOnFirstUse::For(size_t size, size_t alignment) {
    FixedHeap* heap = Heap();
    if (!heap) {
        FixedHeap* made = MakeFixedHeap(size, m_blocksPerChunk, alignment);
        if (!made) {
            return nullptr;
        }
        // Two first users at once: one heap stays, the other goes.
        if (m_heap.compare_exchange_strong(heap, made, std::memory_order_acq_rel)) {
            heap = made;
        } else {
            DeleteFixedHeap(made);
        }
    }
    bool fits =
        size <= heap->blockSize && alignment <= heap->alignment && heap->alignment % alignment == 0;
    return fits ? heap : nullptr;
}

} // namespace velmor
