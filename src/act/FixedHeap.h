// The fixed-size block heap: chunks of equal-sized blocks managed by a bitmap, for
// the many small records of the script engine. A heap may be shared between threads:
// one lock per heap guards its chunk list and every chunk in it.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

namespace velmor {

struct FixedHeap;

// Block size and alignment are rounded up (alignment to a multiple of 4, at least 4;
// block size to the alignment). A chunk takes blockSize x blocksPerChunk bytes and,
// after its header and bitmap, holds somewhat fewer blocks than that (4072 blocks of
// 24 bytes for 4096 asked). None when no chunk of that size can be made.
FixedHeap* MakeFixedHeap(size_t blockSize, size_t blocksPerChunk, size_t alignment);
void DeleteFixedHeap(FixedHeap* heap);

// One block, or none when `size` exceeds the block size or memory is exhausted.
void* Allocate(FixedHeap* heap, size_t size);
// Returns a block. True for none; false for anything that is not a block in use of
// this heap (the heap is left untouched then). An emptied chunk is released unless
// it is the heap's last.
bool Free(FixedHeap* heap, void* block);

// Many blocks in one go, for callers that make or drop records by the thousand: the
// same as that many Allocate or Free calls one after another, under one lock.
// AllocateMany takes up to `count` blocks into `blocks` and returns how many it took
// (fewer only when `size` exceeds the block size or memory is exhausted). FreeMany
// returns how many of the calls would have returned true.
size_t AllocateMany(FixedHeap* heap, size_t size, void** blocks, size_t count);
size_t FreeMany(FixedHeap* heap, void* const* blocks, size_t count);

// Numbers for tests and diagnostics.
size_t ChunkCount(const FixedHeap* heap);
size_t BlocksPerChunk(const FixedHeap* heap); // the blocks a chunk really holds
size_t BlockSize(const FixedHeap* heap);
size_t Alignment(const FixedHeap* heap);
size_t BlocksInUse(const FixedHeap* heap); // over all chunks

// Reports a broken heap invariant (expression, file, line) on standard error and in
// a message box when there is a window, then ends the process.
[[noreturn]] void FixedHeapAssertFailed(const char* expression, const char* file, int line);

// Layout of the engine's heaps. The engine's table gives the sizes of its 32-bit
// records (argument record 24 bytes, argument cell 12, variable 16, node 32, all
// aligned to 4). A heap keeps the table's size where our record fits; where our record
// holds 64-bit pointers and does not, the heap is made for our record on this build,
// at most twice the table's size (checked here and beside each record):
// - argument record: type tag, offset and length of its text in the script's text
//   pool (12 bytes), in the table's 24;
// - argument cell: next cell and record (two pointers);
// - variable record: type, key, name index, value (16 bytes), the table's size;
// - node: vtable, list links and group (four pointers), line, kind, operator, page
//   and its first argument cell.
constexpr size_t kArgumentBlockSize = 24;
constexpr size_t kArgumentAlignment = 4;
constexpr size_t kArgumentCellBlockSize = std::max<size_t>(12, 2 * sizeof(void*));
constexpr size_t kArgumentCellAlignment = std::max<size_t>(4, alignof(void*));
constexpr size_t kVariableBlockSize = 16;
constexpr size_t kVariableAlignment = 4;
constexpr size_t kNodeAlignment = std::max<size_t>(4, alignof(void*));
constexpr size_t kNodeBlockSize = std::max<size_t>(
    32, (5 * sizeof(void*) + 12 + kNodeAlignment - 1) / kNodeAlignment * kNodeAlignment);
static_assert(kArgumentCellBlockSize <= 2 * 12 && kNodeBlockSize <= 2 * 32,
              "an engine heap's block grew past twice the size of its record in the table");

// The engine's heaps, made on first use and kept for the whole process.
FixedHeap* ArgumentHeap();     // argument records
FixedHeap* ArgumentCellHeap(); // argument list cells
FixedHeap* VariableHeap();     // variable records
FixedHeap* NodeHeap();         // script nodes

// A heap for the nodes of a standard container, whose node type only the library
// knows: it is made with the size and alignment of the first block asked of it, and
// kept for the whole process.
class SizedOnFirstUse {
public:
    explicit SizedOnFirstUse(size_t blocksPerChunk) : m_blocksPerChunk(blocksPerChunk) {}
    SizedOnFirstUse(const SizedOnFirstUse&) = delete;
    SizedOnFirstUse& operator=(const SizedOnFirstUse&) = delete;

    // The heap, when its blocks hold `size` bytes at `alignment`; else none.
    FixedHeap* For(size_t size, size_t alignment);
    // The heap, or none before the first block was asked for.
    FixedHeap* Heap() const { return m_heap.load(std::memory_order_acquire); }

private:
    size_t m_blocksPerChunk;
    std::atomic<FixedHeap*> m_heap{nullptr};
};

// A standard allocator that takes single objects from a block heap and anything else
// (arrays, objects the heap was not made for, a heap that cannot grow) from the
// general heap. Copies and rebinds share the heap.
template <typename T> class FixedHeapAllocator {
public:
    using value_type = T;

    explicit FixedHeapAllocator(SizedOnFirstUse& heap) noexcept : m_heap(&heap) {}
    template <typename U>
    FixedHeapAllocator(const FixedHeapAllocator<U>& other) noexcept : m_heap(other.m_heap) {}

    T* allocate(size_t n) {
        if (n == 1) {
            if (FixedHeap* heap = m_heap->For(sizeof(T), alignof(T))) {
                if (void* block = Allocate(heap, sizeof(T))) {
                    return static_cast<T*>(block);
                }
            }
        }
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        // Free refuses what is not one of the heap's blocks.
        if (n == 1 && p && Free(m_heap->Heap(), p)) {
            return;
        }
        std::allocator<T>().deallocate(p, n);
    }

    template <typename U> bool operator==(const FixedHeapAllocator<U>& other) const noexcept {
        return m_heap == other.m_heap;
    }

private:
    template <typename U> friend class FixedHeapAllocator;
    SizedOnFirstUse* m_heap;
};

} // namespace velmor
