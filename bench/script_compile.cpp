// The compiler's speed: compiling a generated script of about 1 MB against converting
// the same bytes from CP932 to UTF-16 (the reference), both in each iteration so the
// machine's noise hits them alike. The counter "compile_over_convert" is the ratio of
// their processor times (at most 3 is the goal).
//
// Variables: 40,000 lines ".PST A<n> = 1" make 40,000 variables that all share the key
// of "A", against the same number of variables with keys of their own. The counter
// "shared_over_distinct" is the ratio of their processor times (at most 2 is the goal).
#include "ThreadClock.h"
#include "lib/Text.h"
#include "textscript/ScriptCompiler.h"
#include "textscript/ScriptStateGroup.h"
#include "textscript/VariableStore.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <set>
#include <string>
#include <vector>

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

constexpr int kVariables = 40000;

// ".PST A0 = 1" to ".PST A39999 = 1": every name has the key of "A".
const std::string& SharedKeyScript() {
    static const std::string text = [] {
        std::string out;
        for (int i = 0; i < kVariables; ++i) {
            out += ".PST A" + std::to_string(i) + " = 1\r\n";
        }
        return out;
    }();
    return text;
}

// Names made by the scenario's words all have the key of their first letter, so the
// reference is built from the same parts: the same number of ".PST" lines, whose
// numeric operands register nothing, and the same number of variables registered as
// the compiler registers them, under names whose keys differ.
const std::string& UnregisteredScript() {
    static const std::string text = [] {
        std::string out;
        for (int i = 0; i < kVariables; ++i) {
            out += ".PST 1" + std::to_string(i) + " = 1\r\n";
        }
        return out;
    }();
    return text;
}

const std::vector<std::u16string>& DistinctKeyNames() {
    static const std::vector<std::u16string> names = [] {
        // The key folds bytes with a rotation, so names of few characters share few
        // keys: four characters of scattered bytes (none 0, where the key would stop)
        // give a key of their own almost every time.
        std::vector<std::u16string> out;
        std::set<uint32_t> keys;
        uint32_t x = 1;
        auto byte = [&x] {
            x = x * 1664525u + 1013904223u;
            return char16_t((x >> 24) % 255 + 1);
        };
        while (out.size() < size_t(kVariables)) {
            std::u16string name;
            for (int i = 0; i < 4; ++i) {
                name += char16_t(byte() << 8 | byte());
            }
            if (keys.insert(VariableKey(name)).second) {
                out.push_back(name);
            }
        }
        return out;
    }();
    return names;
}

void CompileSharedKeys() {
    ScriptStateGroup group;
    Compile(group, SharedKeyScript(), u"bench.txt");
    benchmark::DoNotOptimize(LiveVariables().Size());
    ClearVariables(LiveVariables());
}

void CompileDistinctKeys() {
    ScriptStateGroup group;
    Compile(group, UnregisteredScript(), u"bench.txt");
    for (const std::u16string& name : DistinctKeyNames()) {
        RegisterVariable(name);
    }
    benchmark::DoNotOptimize(LiveVariables().Size());
    ClearVariables(LiveVariables());
}

void BM_SharedKeyVariables(benchmark::State& state) {
    DistinctKeyNames(); // made once, outside the timing
    double shared = 0;
    double distinct = 0;
    for (auto _ : state) {
        double t0 = ThreadSeconds();
        CompileSharedKeys();
        double t1 = ThreadSeconds();
        CompileDistinctKeys();
        double t2 = ThreadSeconds();
        shared += t1 - t0;
        distinct += t2 - t1;
    }
    double n = double(state.iterations());
    state.counters["shared_ms"] = shared * 1e3 / n;
    state.counters["distinct_ms"] = distinct * 1e3 / n;
    state.counters["shared_over_distinct"] = shared / distinct;
}
BENCHMARK(BM_SharedKeyVariables)->Unit(benchmark::kMillisecond);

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
