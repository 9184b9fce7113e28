// The glyph code's speed: drawing a kanji into the text views' scratch image at a normal
// height and at four times it (anti-aliasing), against clearing the same image (the
// reference: the least any glyph drawing costs), and opening a font for a text view.
#include "platform/font/Font.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

using namespace velmor;

namespace {

// A run of different kanji, so no glyph is drawn twice in a row.
constexpr char32_t kText[] = U"春夏秋冬東西南北上下左右前後内外山川海空雨雪風花鳥月日星光影";
constexpr size_t kTextLength = sizeof kText / sizeof kText[0] - 1;

struct Scratch {
    int width, height;
    std::vector<uint8_t> pixels;
    explicit Scratch(int h) : width(h * 3 / 2), height(h), pixels(size_t(width) * h) {}
};

void BM_ClearScratch(benchmark::State& state) {
    Scratch scratch(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::memset(scratch.pixels.data(), 0, scratch.pixels.size());
        benchmark::DoNotOptimize(scratch.pixels.data());
    }
}
BENCHMARK(BM_ClearScratch)->Arg(24)->Arg(96);

void BM_RenderGlyph(benchmark::State& state) {
    const int height = static_cast<int>(state.range(0));
    auto font = Font::Open(u"ＭＳ 明朝", height);
    if (!font) {
        state.SkipWithError("no Japanese font");
        return;
    }
    Scratch scratch(height);
    size_t i = 0;
    for (auto _ : state) {
        font->Render(kText[i++ % kTextLength], scratch.pixels.data(), scratch.width, scratch.width,
                     scratch.height);
        benchmark::DoNotOptimize(scratch.pixels.data());
    }
}
BENCHMARK(BM_RenderGlyph)->Arg(24)->Arg(96);

// A text view opens its font when its face is set; the faces themselves stay open.
void BM_OpenFont(benchmark::State& state) {
    for (auto _ : state) {
        auto font = Font::Open(u"ＭＳ ゴシック", 24);
        benchmark::DoNotOptimize(font.get());
    }
}
BENCHMARK(BM_OpenFont);

} // namespace

BENCHMARK_MAIN();
