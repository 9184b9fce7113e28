/*
 * Tests FixedHeap, which carves equal-sized blocks out of chunks. MakeFixedHeap rounds the block
 * size. Allocate and AllocateMany hand out blocks in address order and add a chunk when all are
 * full. Free and FreeMany give blocks back and release an emptied chunk unless it is the only one.
 * The engine's built-in heaps are checked against the capacity formula, and FixedHeapAllocator is
 * checked routing a container's single objects through a SizedOnFirstUse heap. HeapPtr deletes
 * each test heap when its scope ends.
 */
#include "act/FixedHeap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace velmor {
namespace {

struct HeapDeleter {
    void operator()(FixedHeap* heap) const { DeleteFixedHeap(heap); }
};
using HeapPtr = std::unique_ptr<FixedHeap, HeapDeleter>;

HeapPtr Make(size_t blockSize, size_t blocksPerChunk, size_t alignment) {
    return HeapPtr(MakeFixedHeap(blockSize, blocksPerChunk, alignment));
}

// Asks for whole blocks only, so every call is a valid request.
std::vector<void*> Take(FixedHeap* heap, size_t count) {
    std::vector<void*> blocks;
    for (size_t i = 0; i < count; ++i) {
        blocks.push_back(Allocate(heap, BlockSize(heap)));
    }
    return blocks;
}

TEST(FixedHeapTest, EngineHeapsHoldWhatTheFormulaAllows) {
    struct Case {
        FixedHeap* heap;
        size_t blockSize;
        size_t blocks;
    };
    // n = (size * 8 - 415) / (block size * 8 + 1). Cells and nodes hold pointers: with
    // 64-bit ones they take 16 and 56 bytes, aligned to 8.
    bool wide = sizeof(void*) == 8;
    for (const Case& c : {Case{ArgumentHeap(), 24, 4072},
                          Case{ArgumentCellHeap(), wide ? 16u : 12u, wide ? 4061u : 4049u},
                          Case{VariableHeap(), 16, 4061},
                          Case{NodeHeap(), wide ? 56u : 32u, wide ? 4085u : 4078u}}) {
        ASSERT_NE(c.heap, nullptr);
        EXPECT_EQ(BlockSize(c.heap), c.blockSize);
        EXPECT_EQ(BlocksPerChunk(c.heap), c.blocks);
    }
}

TEST(FixedHeapTest, SizesAreRounded) {
    struct Case {
        size_t blockSize, alignment, roundedBlock;
    };
    // Alignment 0 acts as 4 (10 gives 12), 20 at alignment 16 gives 32, and 1 at 1 gives 4. With
    // alignment 6, 24 stays 24.
    for (const Case& c :
         {Case{10, 0, 12}, Case{10, 4, 12}, Case{24, 6, 24}, Case{20, 16, 32}, Case{1, 1, 4}}) {
        HeapPtr heap = Make(c.blockSize, 64, c.alignment);
        ASSERT_NE(heap, nullptr);
        EXPECT_EQ(BlockSize(heap.get()), c.roundedBlock) << c.blockSize << "/" << c.alignment;
    }
}

TEST(FixedHeapTest, BlocksComeInOrderAlignedAndWritable) {
    for (size_t alignment : {4, 8, 64, 256}) {
        SCOPED_TRACE(alignment);
        HeapPtr heap = Make(24, 64, alignment);
        ASSERT_NE(heap, nullptr);
        size_t n = BlocksPerChunk(heap.get());
        ASSERT_GT(n, 0u);
        // Takes exactly one chunk's worth. Every block must be aligned, lie one block size after
        // the previous one, and be writable in full, and still only one chunk exists.
        std::vector<void*> blocks = Take(heap.get(), n);
        for (size_t i = 0; i < n; ++i) {
            ASSERT_NE(blocks[i], nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(blocks[i]) % alignment, 0u);
            if (i > 0) { // the bitmap is taken from its first bit on
                EXPECT_EQ(static_cast<char*>(blocks[i]) - static_cast<char*>(blocks[i - 1]),
                          static_cast<ptrdiff_t>(BlockSize(heap.get())));
            }
            std::memset(blocks[i], 0xA5, BlockSize(heap.get()));
        }
        EXPECT_EQ(ChunkCount(heap.get()), 1u);
    }
}

TEST(FixedHeapTest, RequestLargerThanABlockGetsNone) {
    HeapPtr heap = Make(24, 64, 4);
    // Only the requested size is checked against the block size, so 0 bytes still gets a block. A
    // null heap gets none.
    EXPECT_EQ(Allocate(heap.get(), 25), nullptr);
    EXPECT_NE(Allocate(heap.get(), 24), nullptr);
    EXPECT_NE(Allocate(heap.get(), 0), nullptr);
    EXPECT_EQ(Allocate(nullptr, 4), nullptr);
}

TEST(FixedHeapTest, ChunksTooSmallOrTooLargeAreRefused) {
    EXPECT_EQ(Make(4, 1, 4), nullptr);  // 4 bytes hold no header
    EXPECT_EQ(Make(24, 0, 4), nullptr); // no blocks asked
    // Block size times block count overflows here, so the heap is refused rather than made with a
    // wrapped size.
    EXPECT_EQ(Make(SIZE_MAX / 32, SIZE_MAX / 32, 4), nullptr);
}

TEST(FixedHeapTest, TwoChunksReleaseWhicheverEmpties) {
    for (bool emptyFirst : {true, false}) {
        SCOPED_TRACE(emptyFirst);
        HeapPtr heap = Make(16, 64, 4);
        size_t n = BlocksPerChunk(heap.get());
        std::vector<void*> first = Take(heap.get(), n);
        void* second = Allocate(heap.get(), 16);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(ChunkCount(heap.get()), 2u);
        if (emptyFirst) {
            for (size_t i = 0; i < n; ++i) {
                EXPECT_TRUE(Free(heap.get(), first[i]));
                // While the first chunk still holds blocks in use, both chunks stay; freeing its
                // last block releases it.
                EXPECT_EQ(ChunkCount(heap.get()), i + 1 < n ? 2u : 1u);
            }
            EXPECT_TRUE(Free(heap.get(), second)); // now the last chunk: kept
        } else {
            // The lone block in the second chunk releases that chunk when freed.
            EXPECT_TRUE(Free(heap.get(), second));
        }
        EXPECT_EQ(ChunkCount(heap.get()), 1u);
        // A freed chunk's blocks are not reachable any more.
        EXPECT_FALSE(Free(heap.get(), emptyFirst ? first[0] : second));
    }
}

TEST(FixedHeapTest, OneChunkIsKeptWhenEmptyAndReused) {
    HeapPtr heap = Make(16, 64, 4);
    size_t n = BlocksPerChunk(heap.get());
    std::vector<void*> blocks = Take(heap.get(), n);
    for (void* b : blocks) {
        EXPECT_TRUE(Free(heap.get(), b));
    }
    EXPECT_EQ(ChunkCount(heap.get()), 1u);
    // The kept chunk hands out the same addresses in the same order.
    EXPECT_EQ(Take(heap.get(), n), blocks);
    EXPECT_EQ(ChunkCount(heap.get()), 1u);
}

TEST(FixedHeapTest, FreeingAnythingButABlockInUseChangesNothing) {
    HeapPtr heap = Make(16, 64, 4);
    HeapPtr other = Make(16, 64, 4);
    void* a = Allocate(heap.get(), 16);
    void* b = Allocate(heap.get(), 16);
    int onStack = 0;
    // A null pointer counts as freed. A stack address, an address inside a block, a block of
    // another heap, a null heap and a second free are each refused.
    EXPECT_TRUE(Free(heap.get(), nullptr));
    EXPECT_FALSE(Free(heap.get(), &onStack));
    EXPECT_FALSE(Free(heap.get(), static_cast<char*>(b) + 4)); // inside a block
    EXPECT_FALSE(Free(other.get(), a));
    EXPECT_FALSE(Free(nullptr, a));
    EXPECT_TRUE(Free(heap.get(), a));
    EXPECT_FALSE(Free(heap.get(), a)); // twice
    // Exactly one block came back: it is handed out again, then new ones.
    size_t n = BlocksPerChunk(heap.get());
    // n - 1 more blocks fill the chunk around b. The first of them is a's hole, and none is b.
    // Only the block after that needs a second chunk.
    std::vector<void*> rest = Take(heap.get(), n - 1);
    EXPECT_EQ(rest.front(), a);
    EXPECT_EQ(std::set<void*>(rest.begin(), rest.end()).count(b), 0u);
    EXPECT_EQ(ChunkCount(heap.get()), 1u);
    EXPECT_NE(Allocate(heap.get(), 16), nullptr);
    EXPECT_EQ(ChunkCount(heap.get()), 2u);
}

TEST(FixedHeapTest, ThreadsShareAHeap) {
    HeapPtr heap = Make(16, 64, 4);
    // Each thread takes 50 blocks, marks them, checks its mark is intact and frees them, 200 times
    // over. A block given to both threads would show the other's mark. When both are done
    // everything is free, so one chunk is left.
    auto work = [&heap](uint8_t mark) {
        std::vector<uint8_t*> mine;
        for (int round = 0; round < 200; ++round) {
            for (int i = 0; i < 50; ++i) {
                auto* p = static_cast<uint8_t*>(Allocate(heap.get(), 16));
                ASSERT_NE(p, nullptr);
                std::memset(p, mark, 16);
                mine.push_back(p);
            }
            for (uint8_t* p : mine) {
                ASSERT_EQ(p[0], mark); // nobody else was given it
                ASSERT_TRUE(Free(heap.get(), p));
            }
            mine.clear();
        }
    };
    std::thread t1(work, 1), t2(work, 2);
    t1.join();
    t2.join();
    EXPECT_EQ(ChunkCount(heap.get()), 1u);
}

TEST(FixedHeapTest, ManyAtOnceDoWhatOneByOneDoes) {
    // Two heaps driven alike, one block at a time and many at once, across chunks and
    // through a freed hole, give the same blocks and keep the same chunks.
    HeapPtr one = Make(24, 64, 4);
    HeapPtr many = Make(24, 64, 4);
    size_t n = BlocksPerChunk(one.get());
    std::vector<void*> a = Take(one.get(), 2 * n + 5);
    std::vector<void*> b(2 * n + 5);
    ASSERT_EQ(AllocateMany(many.get(), 24, b.data(), b.size()), b.size());
    // Within the first chunk the blocks lie in the same places.
    for (size_t i = 1; i < n; ++i) {
        ASSERT_EQ(static_cast<std::byte*>(a[i]) - static_cast<std::byte*>(a[0]),
                  static_cast<std::byte*>(b[i]) - static_cast<std::byte*>(b[0]));
    }
    EXPECT_EQ(ChunkCount(one.get()), 3u);
    EXPECT_EQ(ChunkCount(many.get()), 3u);

    // Free the whole second chunk and one block of the first; a foreign pointer and
    // a second free are refused, none counts as freed.
    std::vector<void*> back(b.begin() + static_cast<ptrdiff_t>(n),
                            b.begin() + static_cast<ptrdiff_t>(2 * n));
    back.push_back(b[7]);
    int foreign = 0;
    back.push_back(&foreign);
    back.push_back(b[7]);
    back.push_back(nullptr);
    // Counted as freed: the n blocks of the second chunk, b[7] once, and the null pointer (as Free
    // counts it), for n + 2.
    EXPECT_EQ(FreeMany(many.get(), back.data(), back.size()), n + 2);
    for (size_t i = n; i < 2 * n; ++i) {
        EXPECT_TRUE(Free(one.get(), a[i]));
    }
    EXPECT_TRUE(Free(one.get(), a[7]));
    EXPECT_EQ(ChunkCount(many.get()), 2u);
    EXPECT_EQ(ChunkCount(one.get()), 2u);
    // 2n + 5 taken, less n + 1 given back, leaves n + 4.
    EXPECT_EQ(BlocksInUse(many.get()), n + 4);
    // The chunk that served last serves on, then the hole, as with Allocate.
    std::vector<void*> again(n - 4);
    ASSERT_EQ(AllocateMany(many.get(), 24, again.data(), again.size()), again.size());
    EXPECT_EQ(again[0], static_cast<std::byte*>(b.back()) + 24);
    EXPECT_EQ(again.back(), b[7]);
    std::vector<void*> againOne = Take(one.get(), n - 4);
    EXPECT_EQ(againOne[0], static_cast<std::byte*>(a.back()) + 24);
    EXPECT_EQ(againOne.back(), a[7]);
    // Asks for 25 bytes, one more than the block size, so no block is handed out.
    EXPECT_EQ(AllocateMany(many.get(), 25, again.data(), 1), 0u) << "larger than a block";
}

TEST(FixedHeapTest, AllocatorTakesSingleObjectsFromItsHeap) {
    SizedOnFirstUse nodes(64); // its heap lives on: freed by hand below
    {
        std::multimap<int, int, std::less<int>, FixedHeapAllocator<std::pair<const int, int>>> tree{
            FixedHeapAllocator<std::pair<const int, int>>(nodes)};
        for (int i = 0; i < 200; ++i) {
            tree.emplace(i % 7, i);
        }
        ASSERT_NE(nodes.Heap(), nullptr);
        EXPECT_EQ(BlocksInUse(nodes.Heap()), 200u);
        EXPECT_GT(ChunkCount(nodes.Heap()), 1u);
        // Keys i % 7 == 3 for i below 200 are 3, 10, ... 199: 29 of them.
        EXPECT_EQ(tree.count(3), 29u);
        // Arrays and larger objects come from the general heap.
        std::vector<int, FixedHeapAllocator<int>> numbers{FixedHeapAllocator<int>(nodes)};
        numbers.assign(100, 1);
        FixedHeapAllocator<std::array<char, 512>> large(nodes);
        std::array<char, 512>* big = large.allocate(1);
        big->fill('x');
        large.deallocate(big, 1);
        // The vector's array and the 512-byte object left the block count untouched.
        EXPECT_EQ(BlocksInUse(nodes.Heap()), 200u);
    }
    // Destroying the tree gives every block back; the one remaining chunk is kept.
    EXPECT_EQ(BlocksInUse(nodes.Heap()), 0u);
    EXPECT_EQ(ChunkCount(nodes.Heap()), 1u);
    DeleteFixedHeap(nodes.Heap());
}

TEST(FixedHeapDeathTest, BrokenInvariantReportsAndEnds) {
    // The report must carry the expression, file and line in this form, and the process must end.
    EXPECT_DEATH(FixedHeapAssertFailed("0", "fixheap", 109),
                 "Assertion failed: 0, file fixheap, line 109");
}

} // namespace
} // namespace velmor
