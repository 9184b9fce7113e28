// Crash safety of the save file: a child process saves in a loop and is killed with SIGKILL
// at random moments. The child tells the parent through a pipe which operation it starts and
// when that operation returned; after each kill the file must pass SQLite's integrity check
// and hold exactly the state after the last finished operation, or after the one that was
// under way: never a mixture, never a slot half written, never a gap in the quick-save ring.
#include "script/saves/SaveDatabase.h"

#include "../SaveTestSupport.h"
#include "lib/Format.h"
#include "textscript/VariableStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace velmor {
namespace {

using test::Bytes;
using test::RawDb;

// The part of the file the operations change: each slot's generation, and the last slot of
// COMMON (which the global writes set to a generation).
struct State {
    std::map<int, int32_t> slots;
    int32_t lastSlot = -1;
    bool operator==(const State&) const = default;
};

struct Operation {
    char kind = 0; // Q quick save, S save, X delete, G globals
    int slot = 0;
    int32_t gen = 0;

    void ApplyTo(State& state) const {
        switch (kind) {
        case 'Q': {
            state.slots.erase(SaveDatabase::kQuickLast);
            for (int m = SaveDatabase::kQuickLast - 1; m >= SaveDatabase::kQuickFirst; --m) {
                if (auto it = state.slots.find(m); it != state.slots.end()) {
                    state.slots[m + 1] = it->second;
                    state.slots.erase(it);
                }
            }
            state.slots[SaveDatabase::kQuickFirst] = gen;
            break;
        }
        case 'S':
            state.slots[slot] = gen;
            break;
        case 'X':
            state.slots.erase(slot);
            break;
        case 'G':
            state.lastSlot = gen;
            break;
        }
    }
};

// The child: saves until it is killed (or, should the parent be gone, for a few seconds).
[[noreturn]] void RunChild(const std::string& folder, int32_t gen, uint32_t seed, int out) {
    SaveDatabase db(folder);
    GlobalSaveData globals;
    db.LoadGlobals(globals);
    std::mt19937 random(seed);
    TextScript::VariableStore variables;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        Operation op;
        op.gen = ++gen;
        int roll = int(random() % 10);
        op.kind = roll < 5 ? 'Q' : roll < 8 ? 'S' : roll < 9 ? 'X' : 'G';
        op.slot = 1 + int(random() % 5);
        std::string begin = Format8("B %c %d %d\n", op.kind, op.slot, op.gen);
        if (::write(out, begin.data(), begin.size()) < 0) {
            break;
        }
        variables.Set(u"gen", op.gen);
        SlotSource source;
        source.page = op.gen; // the header's mark; the variables carry the same number
        source.variables = &variables;
        switch (op.kind) {
        case 'Q':
            db.QuickSave(source);
            break;
        case 'S':
            db.SaveSlot(op.slot, u"", source);
            break;
        case 'X':
            db.DeleteSlot(op.slot);
            break;
        case 'G':
            globals.common.lastSlot = op.gen;
            db.SaveGlobals(globals);
            break;
        }
        if (::write(out, "D\n", 2) < 0) {
            break;
        }
    }
    ::_exit(0);
}

// The state in the file, read with SQLite directly; a failure says what is wrong.
State ReadState(const std::string& path) {
    RawDb raw(path);
    EXPECT_EQ(raw.Rows("PRAGMA integrity_check;"), (std::vector<std::vector<std::string>>{{"ok"}}));
    State state;
    std::optional<Bytes> common = raw.Blob("SELECT value_bin FROM global WHERE name='COMMON';");
    EXPECT_TRUE(common && common->size() == CommonRecord::kSize);
    if (common && common->size() >= 4) {
        state.lastSlot = int32_t(ReadLe32At(common->data()));
    }
    for (const auto& row : raw.Rows("SELECT number FROM entry ORDER BY number;")) {
        int n = std::stoi(row[0]);
        std::string where = " FROM entry WHERE number=" + row[0] + ";";
        Bytes header = raw.Blob("SELECT header" + where).value_or(Bytes{});
        Bytes values = raw.Blob("SELECT value_data" + where).value_or(Bytes{});
        EXPECT_EQ(header.size(), SaveHeader::kSize) << "slot " << n;
        EXPECT_EQ(values.size(), 9u) << "slot " << n;
        EXPECT_EQ(state.slots.count(n), 0u) << "slot " << n << " twice";
        if (header.size() != SaveHeader::kSize || values.size() != 9) {
            continue;
        }
        int32_t page = int32_t(ReadLe32At(header.data() + SaveHeader::kPageOffset));
        int32_t gen = int32_t(ReadLe32At(values.data() + 4));
        // "gen", its zero, the value, the end. One save wrote both: the header's page and the
        // variables' value agree.
        EXPECT_EQ(page, gen) << "slot " << n << " mixes two saves";
        state.slots[n] = gen;
    }
    // The ring: no transient slot, and no gap after 91.
    EXPECT_EQ(state.slots.count(SaveDatabase::kQuickTurn), 0u);
    bool gap = false;
    for (int m = SaveDatabase::kQuickFirst; m <= SaveDatabase::kQuickLast; ++m) {
        bool present = state.slots.count(m) > 0;
        EXPECT_FALSE(present && gap) << "gap in the ring before " << m;
        gap = gap || !present;
    }
    return state;
}

std::string Describe(const State& state) {
    std::string out = "last " + std::to_string(state.lastSlot) + ":";
    for (const auto& [slot, gen] : state.slots) {
        out += " " + std::to_string(slot) + "=" + std::to_string(gen);
    }
    return out;
}

TEST(SaveCrashTest, KilledSavesLeaveTheOldOrTheNewState) {
    constexpr int kKills = 250;
    test::SaveFolder folder;
    {
        SaveDatabase db(folder.Path());
        GlobalSaveData globals;
        db.LoadGlobals(globals);
    }
    State state;
    int32_t gen = 0;
    std::mt19937 random(20240315);
    int midOperation = 0, newState = 0, operations = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        std::fflush(nullptr);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            RunChild(folder.Path(), gen, random(), pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        // The kill comes at a random moment once the child has begun its first operation, so
        // that a slow start on a busy machine does not take the kills for itself.
        std::string report;
        char buffer[4096];
        pollfd readable{pipeEnds[0], POLLIN, 0};
        while (report.find('B') == std::string::npos && ::poll(&readable, 1, 10000) > 0) {
            ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            report.append(buffer, size_t(got));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 60000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself";

        // What the child reported: finished operations, and perhaps one under way.
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
            report.append(buffer, size_t(got));
        }
        ::close(pipeEnds[0]);
        std::optional<Operation> pending;
        for (size_t at = 0; at < report.size();) {
            size_t end = report.find('\n', at);
            if (end == std::string::npos) {
                break; // a line cut by the kill
            }
            std::string line = report.substr(at, end - at);
            at = end + 1;
            if (line[0] == 'B') {
                Operation op;
                std::sscanf(line.c_str(), "B %c %d %d", &op.kind, &op.slot, &op.gen);
                pending = op;
                gen = std::max(gen, op.gen);
            } else if (pending) {
                pending->ApplyTo(state);
                pending.reset();
                ++operations;
            }
        }

        State found = ReadState(folder.File());
        State after = state;
        if (pending) {
            ++midOperation;
            pending->ApplyTo(after);
        }
        if (found == after && pending) {
            ++newState;
            state = after;
        } else {
            ASSERT_EQ(Describe(found), Describe(state))
                << "after kill " << kill << (pending ? " during an operation" : "");
        }
        if (testing::Test::HasFailure()) {
            FAIL() << "after kill " << kill;
        }
    }
    std::printf("%d kills, %d operations finished, %d kills during an operation (%d of them "
                "after it was written)\n",
                kKills, operations, midOperation, newState);
    // The kills met the operations at work; how many came after an operation had reached the
    // file depends on the machine's timing (a few in a hundred here), so it is only reported.
    EXPECT_GT(operations, 0);
    EXPECT_GT(midOperation, kKills / 2);
}

} // namespace
} // namespace velmor
