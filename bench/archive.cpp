// The resource layer's speed: LZSS decoding against zlib inflation of the same data (the
// reference), opening an archive of 65,535 entries against reading its file, and
// 100,000 lookups.
#include "archive/IArchive.h"
#include "archive/Lzss.h"
#include "archive/SafWriter.h"
#include "lib/Text.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velmor;

namespace {

using Bytes = std::vector<uint8_t>;

// About 4 MB of what archives hold: picture-like rows with gradients and noise, and
// script-like text.
const Bytes& Sample() {
    // Built once on first use and then shared by every benchmark. The first 2,880,000 bytes are
    // 2400 rows of 1200 bytes, each row/8 + col/16 plus one bit of a linear congruential
    // generator, truncated to 8 bits; for example, row 16 and column 32 give 2 + 2 = 4, plus 0 or
    // 1.
    static const Bytes data = [] {
        Bytes out;
        uint32_t x = 1;
        for (int row = 0; row < 2400; ++row) {
            for (int col = 0; col < 1200; ++col) {
                x = x * 1103515245u + 12345u;
                out.push_back(static_cast<uint8_t>((row / 8 + col / 16) + ((x >> 29) & 1)));
            }
        }
        const char* line = "「今日はいい天気ですね」と彼女は言った。\r\n.WAIT 30\r\n";
        // The line is appended whole until the size reaches 4 MiB (4,194,304 bytes), so the last
        // copy can go past that by up to one line's length; strlen counts bytes, not characters.
        while (out.size() < 4u << 20) {
            out.insert(out.end(), line, line + std::strlen(line));
        }
        return out;
    }();
    return data;
}

// Encoded once; each benchmark calls this before its loop so the encoding is never timed.
const Bytes& LzssPacked() {
    static const Bytes packed = LzssEncode(Sample().data(), Sample().size());
    return packed;
}

const Bytes& ZlibPacked() {
    static const Bytes packed = [] {
        // compressBound gives the worst-case output size; compress2 replaces n with the bytes
        // actually written at level 9, and resize trims the buffer to them.
        uLongf n = compressBound(static_cast<uLong>(Sample().size()));
        Bytes out(n);
        compress2(out.data(), &n, Sample().data(), static_cast<uLong>(Sample().size()), 9);
        out.resize(n);
        return out;
    }();
    return packed;
}

void DecodeLzss(Bytes& out) {
    // The output buffer is the sample's size, so decoding fills it in full without reallocating
    // inside the timed loop.
    size_t n = LzssDecode(LzssPacked().data(), LzssPacked().size(), out.data(), out.size());
    benchmark::DoNotOptimize(n);
}

void InflateZlib(Bytes& out) {
    // n goes in as the buffer's capacity and comes back as the number of bytes inflated.
    uLongf n = static_cast<uLongf>(out.size());
    uncompress(out.data(), &n, ZlibPacked().data(), static_cast<uLong>(ZlibPacked().size()));
    benchmark::DoNotOptimize(n);
}

void BM_LzssDecode(benchmark::State& state) {
    LzssPacked();
    Bytes out(Sample().size());
    for (auto _ : state) {
        DecodeLzss(out);
    }
    // Throughput is counted in decompressed bytes, so both decoders are measured on the same 4 MiB
    // of output.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_LzssDecode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
    ZlibPacked();
    Bytes out(Sample().size());
    for (auto _ : state) {
        InflateZlib(out);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

// Both decoders in the same iteration, so the machine's noise hits them alike; the
// counter "lzss_over_zlib" is the speed ratio (above 1: LZSS is faster).
void BM_LzssSpeedOverZlib(benchmark::State& state) {
    LzssPacked();
    ZlibPacked();
    Bytes out(Sample().size());
    // Wall-clock sums across all iterations; the ratio zlib / lzss means, say, 6 ms against 2 ms
    // gives 3.
    double lzss = 0;
    double zlib = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        DecodeLzss(out);
        auto t1 = std::chrono::steady_clock::now();
        InflateZlib(out);
        auto t2 = std::chrono::steady_clock::now();
        lzss += std::chrono::duration<double>(t1 - t0).count();
        zlib += std::chrono::duration<double>(t2 - t1).count();
    }
    // Decimal megabytes (1e6), so the MBps counters are bytes per microsecond.
    double mb = double(out.size()) * double(state.iterations()) / 1e6;
    state.counters["lzss_MBps"] = mb / lzss;
    state.counters["zlib_MBps"] = mb / zlib;
    state.counters["lzss_over_zlib"] = zlib / lzss;
}
BENCHMARK(BM_LzssSpeedOverZlib)->Unit(benchmark::kMillisecond);

std::string TempArchive(const char* name, const SafNode& root) {
    // The process id keeps parallel runs from writing the same file.
    std::string path = "/tmp/velmor-bench-" + std::to_string(::getpid()) + "-" + name + ".saf";
    Bytes out;
    std::string error;
    // Without a built archive the lookups and open benchmarks have nothing to measure, so a build
    // failure stops the program.
    if (!SafWriter({6, SafPackOptions::Method::Store, true}).Build(root, out, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::abort();
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return path;
}

// 255 folders of 256 empty files, 65,535 entries with the root.
const std::string& BigArchive() {
    static const std::string path = [] {
        SafNode root;
        root.isDir = true;
        for (int d = 0; d < 255; ++d) {
            SafNode dir{"dir" + std::to_string(d), true, {}, {}};
            // Folder 0 gets 255 files and the other 254 get 256: 255 + 65,024 files, plus 255
            // folders and the root, make 65,535 entries.
            for (int f = 0; f < 256 - (d == 0 ? 1 : 0); ++f) {
                dir.children.push_back({"file" + std::to_string(f) + ".png", false, {}, {}});
            }
            root.children.push_back(std::move(dir));
        }
        return TempArchive("big", root);
    }();
    return path;
}

// Opening parses and converts the whole index; the reference reads the same file whole.
void BM_Open65535Entries(benchmark::State& state) {
    // The path conversion stays outside the loop so only opening is timed.
    std::u16string path = Utf8ToUtf16(BigArchive());
    double open = 0;
    double read = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        ComPtr<IArchive> a = CreateSafArchive(path);
        benchmark::DoNotOptimize(a.Get());
        auto t1 = std::chrono::steady_clock::now();
        std::ifstream in(BigArchive(), std::ios::binary);
        Bytes all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(all.data());
        auto t2 = std::chrono::steady_clock::now();
        open += std::chrono::duration<double>(t1 - t0).count();
        read += std::chrono::duration<double>(t2 - t1).count();
    }
    // open_ms is the mean per iteration; open_over_read compares the summed times.
    state.counters["open_ms"] = 1000 * open / double(state.iterations());
    state.counters["open_over_read"] = open / read;
}
BENCHMARK(BM_Open65535Entries)->Unit(benchmark::kMillisecond);

// 100,000 lookups in mixed case over 255 folders of 256 files each.
void BM_100000Lookups(benchmark::State& state) {
    ComPtr<IArchive> a = CreateSafArchive(Utf8ToUtf16(BigArchive()));
    std::vector<std::u16string> paths;
    for (int i = 0; i < 100000; ++i) {
        // The 64-bit product keeps 99,999 × 104,729 from overflowing int. Both indices run 0 to
        // 254, so file 255 is never asked for and every path exists; for example, i = 1 gives
        // DIR14\File179.PNG. The upper-case names only count as found if lookups ignore case.
        int d = static_cast<int>((int64_t(i) * 7919) % 255);
        int f = static_cast<int>((int64_t(i) * 104729) % 255);
        paths.push_back(
            Utf8ToUtf16("DIR" + std::to_string(d) + "\\File" + std::to_string(f) + ".PNG"));
    }
    for (auto _ : state) {
        int found = 0;
        for (const std::u16string& p : paths) {
            found += a->Exists(p) ? 1 : 0;
        }
        // Every generated path exists, so any shortfall marks the run as an error rather than a
        // timing.
        if (found != 100000) {
            state.SkipWithError("a lookup failed");
        }
    }
    // Items are lookups: 100,000 per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}
BENCHMARK(BM_100000Lookups)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
