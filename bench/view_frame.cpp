// One whole frame of the view tree during a cross-fade: a full-screen picture at rest
// and a full-screen picture at level 128 over it, redrawn by the screen, against two
// memcpy of a frame, the least any frame of a cross-fade could cost.
#include "dxdraw/DrawContext.h"
#include "dxdraw/DxScreenSurface32.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/DxSurface32.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::DxDraw;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

DxSurface32* Picture(uint32_t seed) {
    DxSurface32* s = CreateSurface(32);
    s->Create(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = s->GetPixelAddress(0, y);
        for (int x = 0; x < kWidth * 4; ++x) {
            seed = seed * 1103515245u + 12345u;
            row[x] = static_cast<uint8_t>(seed >> 16);
        }
        for (int x = 0; x < kWidth; ++x) {
            row[x * 4 + 3] = 0; // opaque
        }
    }
    return s;
}

void BM_CrossFadeFrame(benchmark::State& state) {
    DxScreenSurface32 screen;
    screen.Create(kWidth, kHeight);
    auto* back = NewView<DxSprite>(Picture(1));
    back->SetOwnsSurface(true);
    screen.AddChild(back);
    auto* front = NewView<DxSprite>(Picture(2), nullptr, blend::kOpacity);
    front->SetOwnsSurface(true);
    front->Params().level = 128;
    screen.AddChild(front);
    DrawContext ctx;
    for (auto _ : state) {
        // The fade moves the level every frame, so the whole screen is redrawn.
        front->Params().level = static_cast<int16_t>(front->Params().level == 128 ? 127 : 128);
        front->Invalidate(16);
        screen.Draw(ctx);
        benchmark::DoNotOptimize(*screen.GetBackBuffer()->GetPixelAddress(0, 0));
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMicrosecond);

void BM_Reference_TwoMemcpyOfAFrame(benchmark::State& state) {
    std::vector<uint8_t> a(kWidth * kHeight * 4, 1), b(a.size()), c(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        std::memcpy(c.data(), b.data(), a.size());
        benchmark::DoNotOptimize(c.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kWidth} * kHeight * 4);
}
BENCHMARK(BM_Reference_TwoMemcpyOfAFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
