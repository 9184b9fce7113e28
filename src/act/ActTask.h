// The task pool: a fixed set of records with a callback, arranged in trees, that
// animations and waits use to run a piece of per-frame behaviour to its end. Sixteen
// records are the level roots 0 to 15 that DoFrame runs in order; the other 112 are
// handed out by MakeAct. Main thread only; nothing here takes a lock.
#pragma once

#include <cstdint>

namespace velmor {

struct ActTask;

// A task's behaviour. `other` is the child being removed for kActChildRemoved and
// none otherwise; the result of kActAfterChildren is the result of the run.
using ActCallback = int (*)(ActTask* task, int message, ActTask* other, void* data);

constexpr int kActCreate = 1;        // made by MakeAct, fields set
constexpr int kActDestroy = 2;       // children gone and unlinked from the parent
constexpr int kActChildRemoved = 3;  // one of the children is being removed
constexpr int kActAttached = 4;      // attached to a level
constexpr int kActRun = 5;           // run, before the children
constexpr int kActAfterChildren = 6; // run, after the children
constexpr int kActSkip = 0x8000;     // the player asked to skip

constexpr int32_t kActEnabled = 1;   // flags bit: the task's children are run
constexpr int32_t kActFinished = -1; // state a callback sets when it is done

constexpr int kActRecords = 128;
constexpr int kActLevels = 16;

struct ActTask {
    ActTask* parent = nullptr;
    ActTask* next = nullptr;      // next sibling (circular), or next free record
    ActTask* lastChild = nullptr; // its `next` is the first child
    ActCallback callback = nullptr;
    void* data = nullptr; // the maker's argument
    void* work = nullptr; // the callback's private data
    int32_t flags = 0;
    int32_t state = 0;
};

// Builds the pool: every record free, the first 16 taken as the level roots.
void StartActPool();
// Takes a free record, sets it up and sends it kActCreate. Raises ExceptionHandleT
// ("act", 224, "MakeACT: Empty Memory!!") when none is free or the pool is not started.
ActTask* MakeAct(ActCallback callback, void* data);
// kActRun, then every enabled child from the first to the last, then
// kActAfterChildren, whose result is returned (0 without a callback). A child may
// free itself while it runs.
int RunAct(ActTask* task);
// Calls the task's callback; 0 when it has none.
int SendAct(ActTask* task, int message, ActTask* other, void* data);
// Destroys the task's tree, last child first, and returns the records to the pool.
void FreeAct(ActTask* task);
// Appends the task as the last child of level root `level` (0 to 15) and sends it
// kActAttached.
void AttachAct(int level, ActTask* task);
// Runs the level roots `first` to `last` (-1 means 15); the result of the last one.
int RunActLevels(int first, int last = -1);
// Frees every level with its tree; the pool is unusable until StartActPool.
void FreeActLevels();

} // namespace velmor
