// Blt against references measured in the same run: a plain copy against memcpy of the
// same bytes, the copy through source alpha against pixman's OVER of a premultiplied
// source, and the opacity fade at level 128 against pixman's OVER with a constant mask.
// At the end the medians are printed as ratios with their targets.
#include "dxdraw/BlendRoutines.h"
#include "dxdraw/DxSurface32.h"
#include "lib/ComPtr.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using velmor::ComPtr;
using namespace velmor::DxDraw;

// Picture-like pixels: colour noise under the transparency of a character picture, clear
// at both sides of each row, a soft edge of eight pixels, and opaque in the middle.
void FillPicture(uint8_t* bits, int32_t w, int32_t h, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < h; ++y) {
        int32_t left = int32_t(rng() % uint32_t(w / 3 + 1)),
                right = w - int32_t(rng() % uint32_t(w / 3 + 1));
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* px = bits + 4 * (size_t(y) * w + x);
            uint32_t v = rng();
            std::memcpy(px, &v, 4);
            int32_t inside = std::min(x - left, right - 1 - x);
            px[3] = inside < 0 ? 255 : inside >= 8 ? 0 : uint8_t(255 - 32 * (inside + 1) + 1);
        }
    }
}

struct Surfaces {
    ComPtr<DxSurface32> src, dst;
    Surfaces(int32_t w, int32_t h) {
        src = CreateSurface(32);
        dst = CreateSurface(32);
        src->Create(w, h);
        dst->Create(w, h);
        FillPicture(src->GetBits(), w, h, 1);
        FillPicture(dst->GetBits(), w, h, 2);
    }
};

void RunBlt(benchmark::State& state, uint32_t flags, int16_t level) {
    int32_t w = int32_t(state.range(0)), h = int32_t(state.range(1));
    Surfaces s(w, h);
    BlendParams p;
    p.flags = flags;
    p.level = level;
    for (auto _ : state) {
        s.dst->Blt(0, 0, s.src.Get(), nullptr, nullptr, &p);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
}

void Blt_Copy(benchmark::State& state) {
    RunBlt(state, 0x00000, 0);
}
void Blt_SourceAlpha(benchmark::State& state) {
    RunBlt(state, 0x10000, 0);
}
void Blt_Opacity128(benchmark::State& state) {
    RunBlt(state, 0x00002, 128);
}
void Blt_Opacity128SourceAlpha(benchmark::State& state) {
    RunBlt(state, 0x10002, 128);
}

void Memcpy(benchmark::State& state) {
    size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * 4;
    std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// pixman images over our own buffers; the source premultiplied, as pixman wants it.
struct PixmanImages {
    std::vector<uint32_t> srcBits, dstBits;
    pixman_image_t* src = nullptr;
    pixman_image_t* dst = nullptr;
    pixman_image_t* mask = nullptr;
    PixmanImages(int w, int h, bool withMask) : srcBits(size_t(w) * h), dstBits(size_t(w) * h) {
        FillPicture(reinterpret_cast<uint8_t*>(srcBits.data()), w, h, 1);
        FillPicture(reinterpret_cast<uint8_t*>(dstBits.data()), w, h, 2);
        for (uint32_t& px : srcBits) {
            uint32_t a = 255 - (px >> 24); // our T is 255 - alpha
            uint32_t r = ((px >> 16) & 255) * a / 255, g = ((px >> 8) & 255) * a / 255;
            uint32_t b = (px & 255) * a / 255;
            px = (a << 24) | (r << 16) | (g << 8) | b;
        }
        src = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, srcBits.data(), w * 4);
        dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dstBits.data(), w * 4);
        if (withMask) {
            pixman_color_t half{0x8080, 0x8080, 0x8080, 0x8080};
            mask = pixman_image_create_solid_fill(&half);
        }
    }
    ~PixmanImages() {
        pixman_image_unref(src);
        pixman_image_unref(dst);
        if (mask) {
            pixman_image_unref(mask);
        }
    }
};

void RunPixman(benchmark::State& state, bool withMask) {
    int w = int(state.range(0)), h = int(state.range(1));
    PixmanImages img(w, h, withMask);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, img.src, img.mask, img.dst, 0, 0, 0, 0, 0, 0, w,
                                 h);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * w * h * 4);
}

void Pixman_Over(benchmark::State& state) {
    RunPixman(state, false);
}
void Pixman_OverMask128(benchmark::State& state) {
    RunPixman(state, true);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({800, 600})->Args({200, 40})->Repetitions(7)->ReportAggregatesOnly(true);
}

BENCHMARK(Memcpy)->Apply(Sizes);
BENCHMARK(Blt_Copy)->Apply(Sizes);
BENCHMARK(Pixman_Over)->Apply(Sizes);
BENCHMARK(Blt_SourceAlpha)->Apply(Sizes);
BENCHMARK(Pixman_OverMask128)->Apply(Sizes);
BENCHMARK(Blt_Opacity128)->Apply(Sizes);
BENCHMARK(Blt_Opacity128SourceAlpha)->Apply(Sizes);

// Collects the medians and prints each Blt figure as a ratio to its reference.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.aggregate_name == "median") {
                m_medians[r.run_name.function_name + "/" + r.run_name.args] =
                    r.GetAdjustedCPUTime();
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf(
            "\nMedians as speed relative to the reference (reference CPU time / Blt CPU time):\n");
        for (const char* size : {"800/600", "200/40"}) {
            Ratio("Blt_Copy", "Memcpy", size, 0.7);
            Ratio("Blt_SourceAlpha", "Pixman_Over", size, 1.0);
            Ratio("Blt_Opacity128", "Pixman_OverMask128", size, 1.0);
            Ratio("Blt_Opacity128SourceAlpha", "Pixman_OverMask128", size, 1.0);
        }
    }

private:
    void Ratio(const std::string& blt, const std::string& ref, const std::string& size,
               double target) {
        auto a = m_medians.find(blt + "/" + size), b = m_medians.find(ref + "/" + size);
        if (a == m_medians.end() || b == m_medians.end() || a->second <= 0) {
            return;
        }
        double ratio = b->second / a->second;
        std::printf("  %-27s %-8s vs %-19s %.2f  (target >= %.1f) %s\n", blt.c_str(), size.c_str(),
                    ref.c_str(), ratio, target, ratio >= target ? "ok" : "MISSED");
    }
    std::map<std::string, double> m_medians;
};

} // namespace

int main(int argc, char** argv) {
    // The machines are shared and noisy: repetitions of the Blt figures and of their
    // references are interleaved so that both see the same conditions.
    std::vector<char*> args(argv, argv + argc);
    // "--pair=sse2" or "--pair=none" measures a weaker engine than the processor's best.
    for (size_t i = 1; i < args.size(); ++i) {
        std::string a = args[i];
        if (a == "--pair=sse2" || a == "--pair=none") {
            SetPairEngine(a == "--pair=sse2" ? PairEngine::Sse2 : PairEngine::None);
            args.erase(args.begin() + long(i));
            break;
        }
    }
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    std::printf("pair engine: %s\n", GetPairEngine() == PairEngine::Avx2   ? "AVX2"
                                     : GetPairEngine() == PairEngine::Sse2 ? "SSE2"
                                                                           : "none");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
