// The compiler's speed: compiling a generated script of about 1 MB against converting
// the same bytes from CP932 to UTF-16 (the reference), both in each iteration so the
// machine's noise hits them alike. The counter "compile_over_convert" is the ratio of
// their processor times (at most 3 is the goal).
#include "ThreadClock.h"
#include "lib/Text.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/VariableStore.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <string>

using namespace velmor;
using namespace velmor::TextScript;
using velmor::bench::ThreadSeconds;

namespace {

// A scenario as writers make them: pages of two- and three-line messages with voices,
// pictures, variables, labels and comments.
const std::string& Script() {
    static const std::string text = [] {
        std::u16string page = u"// 場面の切り替え\r\n"
                              u".GRP BG012 FADE\r\n"
                              u".CHR CHARA03\r\n"
                              u"@V012345\r\n"
                              u"「今日はいい天気ですね」と彼女は言った。\r\n"
                              u"　窓の外では、風が木々を揺らしている。\r\n"
                              u".PST A010 + 1\r\n"
                              u".PJP A010 > 3 SCENE\r\n"
                              u"\r\n"
                              u".LAB SCENE\r\n"
                              u"　僕は黙ってうなずいた。何を言えばいいのか、\r\n"
                              u"わからなかったからだ。\r\n"
                              u"\r\n";
        std::string bytes = Utf16ToCp932(page).value();
        std::string out;
        while (out.size() < (1u << 20)) {
            out += bytes;
        }
        return out;
    }();
    return text;
}

void CompileOnce() {
    ScriptStateGroup group;
    Compile(group, Script(), u"bench.txt");
    benchmark::DoNotOptimize(group.Count());
    ClearVariables(LiveVariables());
}

void BM_Compile(benchmark::State& state) {
    double t = 0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        CompileOnce();
        t += ThreadSeconds() - t0;
    }
    state.counters["thread_ms"] = t * 1e3 / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Script().size()));
}
BENCHMARK(BM_Compile)->Unit(benchmark::kMillisecond);

void BM_Cp932ToUtf16(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(Cp932ToUtf16(Script()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Script().size()));
}
BENCHMARK(BM_Cp932ToUtf16)->Unit(benchmark::kMillisecond);

void BM_CompileOverConvert(benchmark::State& state) {
    double compile = 0;
    double convert = 0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        CompileOnce();
        double t1 = ThreadSeconds();
        benchmark::DoNotOptimize(Cp932ToUtf16(Script()));
        double t2 = ThreadSeconds();
        compile += t1 - t0;
        convert += t2 - t1;
    }
    double n = double(state.iterations());
    state.counters["compile_ms"] = compile * 1e3 / n;
    state.counters["convert_ms"] = convert * 1e3 / n;
    state.counters["compile_over_convert"] = compile / convert;
}
BENCHMARK(BM_CompileOverConvert)->Unit(benchmark::kMillisecond);

} // namespace

// Freed memory stays with the process, so neither side pays for the kernel handing
// pages back and forth: the compiler frees a whole script's nodes at once, and glibc
// would otherwise trim the heap after every iteration and fault it in again.
int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
