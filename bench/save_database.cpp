// The save file's speed: one quick save (the thumbnail scaled from the screen, the slot
// written, the nine ring slots moved and one dropped, all in one transaction) against the
// least a save can cost, one SQLite insert of a 65,796-byte blob in a transaction of its own
// into a file in the same folder. Both wait for the disk; the counter "quick_over_insert" is
// their time ratio, measured alternately in the same iterations (goal: at most 2).
#include "dxdraw/DxSurface32.h"
#include "script/saves/SaveDatabase.h"
#include "textscript/VariableStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velmor;

namespace {

double Seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_QuickSaveOverInsert(benchmark::State& state) {
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("velmor-bench-save-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);

    SaveDatabase db(folder.string());
    GlobalSaveData globals;
    db.LoadGlobals(globals);
    TextScript::VariableStore variables;
    for (int i = 0; i < 200; ++i) {
        variables.Set(u"flag" + std::u16string(1, char16_t(u'A' + i % 26)) +
                          std::u16string(1, char16_t(u'0' + i / 26)),
                      i);
    }
    ComPtr<DxDraw::DxSurface32> frame = DxDraw::CreateSurface(32);
    frame->Create(800, 600);
    frame->Fill(nullptr, 0x336699, 255);
    SlotSource source;
    source.page = 120;
    source.scene.background = {SceneState::kPicture, "B010000"};
    source.variables = &variables;
    source.frame = frame.Get();
    for (int i = 0; i < 9; ++i) { // a full ring: every quick save moves ten rows
        db.QuickSave(source);
    }

    sqlite3* reference = nullptr;
    sqlite3_open((folder / "reference.db").c_str(), &reference);
    sqlite3_exec(reference, "CREATE TABLE t (id INTEGER PRIMARY KEY, data BLOB);", nullptr, nullptr,
                 nullptr);
    std::vector<uint8_t> blob(SaveHeader::kSize, 0x5A);
    auto insert = [&] {
        sqlite3_exec(reference, "BEGIN;", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(reference, "INSERT INTO t(data) VALUES(?);", -1, &st, nullptr);
        sqlite3_bind_blob(st, 1, blob.data(), int(blob.size()), SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_finalize(st);
        sqlite3_exec(reference, "COMMIT;", nullptr, nullptr, nullptr);
    };

    double quick = 0, plain = 0;
    bool quickFirst = true;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        if (quickFirst) {
            db.QuickSave(source);
            quick += Seconds(t0);
            t0 = std::chrono::steady_clock::now();
            insert();
            plain += Seconds(t0);
        } else {
            insert();
            plain += Seconds(t0);
            t0 = std::chrono::steady_clock::now();
            db.QuickSave(source);
            quick += Seconds(t0);
        }
        quickFirst = !quickFirst;
    }
    sqlite3_close(reference);
    std::filesystem::remove_all(folder);

    double n = double(state.iterations());
    state.counters["quicksave_ms"] = 1000 * quick / n;
    state.counters["insert_ms"] = 1000 * plain / n;
    state.counters["quick_over_insert"] = quick / plain;
}
BENCHMARK(BM_QuickSaveOverInsert)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(60)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
