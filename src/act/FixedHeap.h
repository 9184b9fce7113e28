// The fixed-size block heap: chunks of equal-sized blocks managed by a bitmap, for
// the many small records of the script engine. A heap may be shared between threads:
// it locks its chunk list, and each chunk its bitmap (always heap first, then chunk).
#pragma once

#include <cstddef>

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

// Numbers for tests and diagnostics.
size_t ChunkCount(const FixedHeap* heap);
size_t BlocksPerChunk(const FixedHeap* heap); // the blocks a chunk really holds
size_t BlockSize(const FixedHeap* heap);

// Reports a broken heap invariant (expression, file, line) on standard error and in
// a message box when there is a window, then ends the process.
[[noreturn]] void FixedHeapAssertFailed(const char* expression, const char* file, int line);

// The engine's heaps, made on first use and kept for the whole process.
FixedHeap* ArgumentHeap();     // argument records: 24 bytes
FixedHeap* ArgumentCellHeap(); // argument list cells: 12 bytes
FixedHeap* VariableHeap();     // variable records: 16 bytes
FixedHeap* NodeHeap();         // game script nodes: 32 bytes

} // namespace velmor
