// The block heap against the general heap, for the pattern of script compilation:
// many small records made one after another, then all released. Reports the heap's
// time as a ratio of malloc/free's time measured in the same run.
#include "act/FixedHeap.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

template <typename Alloc, typename Release>
double TimeBatch(std::vector<void*>& blocks, Alloc alloc, Release release) {
    auto start = Clock::now();
    for (void*& b : blocks) {
        b = alloc();
        benchmark::DoNotOptimize(b);
    }
    for (void* b : blocks) {
        release(b);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_MakeAndReleaseRecords(benchmark::State& state) {
    velmor::FixedHeap* heap = velmor::MakeFixedHeap(24, 4096, 4);
    std::vector<void*> blocks(static_cast<size_t>(state.range(0)));
    double heapTime = 0;
    double mallocTime = 0;
    for (auto _ : state) {
        double h = TimeBatch(
            blocks, [heap] { return velmor::Allocate(heap, 24); },
            [heap](void* b) { velmor::Free(heap, b); });
        mallocTime += TimeBatch(
            blocks, [] { return std::malloc(24); }, [](void* b) { std::free(b); });
        heapTime += h;
        state.SetIterationTime(h);
    }
    state.counters["vs_malloc"] = mallocTime > 0 ? heapTime / mallocTime : 0;
    velmor::DeleteFixedHeap(heap);
}

} // namespace

BENCHMARK(BM_MakeAndReleaseRecords)->Arg(4000)->Arg(40000)->UseManualTime();
BENCHMARK_MAIN();
