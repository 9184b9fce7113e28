// One whole frame of the view tree during a cross-fade: a full-screen picture at rest
// and a full-screen picture at level 128 over it, redrawn by the screen, against two
// memcpy of a frame, the least any frame of a cross-fade could cost. Both run in each
// iteration so the machine's noise hits them alike; the counter "frame_over_memcpy" is
// the ratio of their processor times (at most 3 is the goal). The same frame unseen is
// measured against it drawn.
#include "ThreadClock.h"
#include "dxdraw/DrawContext.h"
#include "dxdraw/DxScreenSurface32.h"
#include "dxdraw/DxSprite.h"
#include "dxdraw/DxSurface32.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::DxDraw;
using velmor::bench::ThreadSeconds;

constexpr int kWidth = 800;
constexpr int kHeight = 600;

ComPtr<DxSurface32> Picture(uint32_t seed) {
    ComPtr<DxSurface32> s = CreateSurface(32);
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

// Two copies of a frame, through a buffer, as a frame's least possible memory traffic.
struct TwoMemcpy {
    std::vector<uint8_t> a = std::vector<uint8_t>(kWidth * kHeight * 4, 1);
    std::vector<uint8_t> b = std::vector<uint8_t>(a.size());
    std::vector<uint8_t> c = std::vector<uint8_t>(a.size());
    void Run() {
        std::memcpy(b.data(), a.data(), a.size());
        std::memcpy(c.data(), b.data(), a.size());
        benchmark::DoNotOptimize(c.data());
    }
};

void BM_CrossFadeFrame(benchmark::State& state) {
    DxScreenSurface32 screen;
    screen.Create(kWidth, kHeight);
    screen.AddChild(std::make_unique<DxSprite>(Picture(1)));
    auto* front = screen.AddChild(std::make_unique<DxSprite>(Picture(2), nullptr, blend::kOpacity));
    front->Params().level = 128;
    DrawContext ctx;
    TwoMemcpy reference;
    double frame = 0;
    double copies = 0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        // The fade moves the level every frame, so the whole screen is redrawn.
        front->Params().level = static_cast<int16_t>(front->Params().level == 128 ? 127 : 128);
        front->Invalidate(16);
        screen.Draw(ctx);
        benchmark::DoNotOptimize(*screen.GetBackBuffer()->GetPixelAddress(0, 0));
        double t1 = ThreadSeconds();
        reference.Run();
        double t2 = ThreadSeconds();
        frame += t1 - t0;
        copies += t2 - t1;
    }
    double n = double(state.iterations());
    state.counters["frame_us"] = frame * 1e6 / n;
    state.counters["two_memcpy_us"] = copies * 1e6 / n;
    state.counters["frame_over_memcpy"] = frame / copies;
}
BENCHMARK(BM_CrossFadeFrame)->Unit(benchmark::kMicrosecond);

// A screen showing the cross-fade above, moved on one level a frame.
struct FadingScreen {
    DxScreenSurface32 screen;
    DxSprite* front = nullptr;
    FadingScreen() {
        screen.Create(kWidth, kHeight);
        screen.AddChild(std::make_unique<DxSprite>(Picture(1)));
        front = screen.AddChild(std::make_unique<DxSprite>(Picture(2), nullptr, blend::kOpacity));
    }
    void Frame(bool seen) {
        front->Params().level = static_cast<int16_t>(front->Params().level == 128 ? 127 : 128);
        front->Invalidate(16);
        DrawContext ctx;
        ctx.seen = seen;
        screen.Draw(ctx);
        benchmark::DoNotOptimize(*screen.GetBackBuffer()->GetPixelAddress(0, 0));
    }
};

// The same frame when nobody will look at it (a headless run between its shots): the
// tree only collects what changed. The counter "unseen_over_seen" is its processor time
// over that of the frame drawn, in the same iterations (at most 0.05 is the goal).
void BM_UnseenCrossFadeFrame(benchmark::State& state) {
    FadingScreen unseen, seen;
    double skipped = 0;
    double drawn = 0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        unseen.Frame(false);
        double t1 = ThreadSeconds();
        seen.Frame(true);
        double t2 = ThreadSeconds();
        skipped += t1 - t0;
        drawn += t2 - t1;
    }
    double n = double(state.iterations());
    state.counters["unseen_us"] = skipped * 1e6 / n;
    state.counters["seen_us"] = drawn * 1e6 / n;
    state.counters["unseen_over_seen"] = skipped / drawn;
}
BENCHMARK(BM_UnseenCrossFadeFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
