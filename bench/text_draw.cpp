// Typing one character into a text view: DrawChar of a 32-pixel anti-aliased character
// with bold and shadow (four glyph passes) whose glyph is already cached, against the
// least that drawing it without a cache would start with: FreeType rasterising the same
// glyph at four times the size (128 pixels) through the font backend. Both run in each
// iteration so the machine's noise hits them alike; the counter "drawchar_over_render"
// is the ratio of their processor times (at most 0.5 is the goal). The same drawing with
// the glyph cache switched off shows what the cache saves.
#include "ThreadClock.h"
#include "dxdraw/DxSurface32.h"
#include "dxdraw/TextFont.h"
#include "dxdraw/TextState.h"
#include "platform/font/Font.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace velmor;
using namespace velmor::DxDraw;
using velmor::bench::ThreadSeconds;

constexpr char16_t kFace[] = u"ＭＳ 明朝";
constexpr char32_t kChar = U'響'; // a dense kanji
constexpr int kHeight = 32;

struct TypingView {
    ComPtr<DxSurface32> surface = CreateSurface(32);
    TextState state;

    explicit TypingView(size_t cacheCapacity) {
        surface->Create(64, 64);
        surface->Fill(nullptr, 0, 0);
        state.font = TextFont::Create();
        state.font->SetFace(kFace, kHeight);
        state.font->Cache().SetCapacity(cacheCapacity);
        state.textRect = RECT{0, 0, 64, 64};
        state.flags = text::kBold | text::kShadow | text::kAntialias;
        state.Begin(surface.Get()); // a print keeps its view begun
    }
    ~TypingView() { state.End(); }
    void Type() {
        state.x = 0;
        state.y = 0;
        surface->DrawChar(&state, kChar);
        surface->ResetDirty();
    }
};

// What a glyph drawn afresh at four times the size begins with.
struct LargeRender {
    std::unique_ptr<Font> font = Font::Open(kFace, kHeight * 4);
    int width = (kHeight + kHeight / 2) * 4;
    std::vector<uint8_t> scratch = std::vector<uint8_t>(size_t(width) * kHeight * 4);
    void Run() {
        font->Render(kChar, scratch.data(), width, width, kHeight * 4);
        benchmark::DoNotOptimize(scratch.data());
    }
};

void Compare(benchmark::State& state, size_t cacheCapacity) {
    TypingView view(cacheCapacity);
    LargeRender reference;
    if (!reference.font) {
        state.SkipWithError("no Japanese font");
        return;
    }
    view.Type(); // the glyph is cached from here on
    double typing = 0;
    double rendering = 0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        view.Type();
        benchmark::DoNotOptimize(*view.surface->GetPixelAddress(0, 0));
        double t1 = ThreadSeconds();
        reference.Run();
        double t2 = ThreadSeconds();
        typing += t1 - t0;
        rendering += t2 - t1;
    }
    double n = double(state.iterations());
    state.counters["drawchar_us"] = typing * 1e6 / n;
    state.counters["render128_us"] = rendering * 1e6 / n;
    state.counters["drawchar_over_render"] = typing / rendering;
}

void BM_DrawCharCached(benchmark::State& state) {
    Compare(state, GlyphCache::kDefaultCapacity);
}
BENCHMARK(BM_DrawCharCached)->Unit(benchmark::kMicrosecond);

void BM_DrawCharUncached(benchmark::State& state) {
    Compare(state, 0);
}
BENCHMARK(BM_DrawCharUncached)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
