#include "act/ActTask.h"

#include "misc/Error.h"

#include <array>

namespace velmor {

namespace {

// The lines of the task system's errors, in the engine's own numbering.
constexpr int32_t kLineEmptyPool = 224;

struct ActPool {
    std::array<ActTask, kActRecords> records{};
    std::array<ActTask*, kActLevels> roots{};
    ActTask* freeList = nullptr;
    bool started = false;
};

ActPool g_pool;

[[noreturn]] void RaiseEmpty() {
    RaiseError(u"act", kLineEmptyPool, ExceptionHandleT::kError, nullptr,
               u"MakeACT: Empty Memory!!");
}

// Only records of the pool may be linked into its lists; anything else is refused
// rather than chained into the free list.
bool InPool(const ActTask* task) {
    auto at = reinterpret_cast<uintptr_t>(task);
    auto first = reinterpret_cast<uintptr_t>(g_pool.records.data());
    return at >= first && at < first + sizeof(g_pool.records) &&
           (at - first) % sizeof(ActTask) == 0;
}

bool IsFree(const ActTask* task) {
    for (const ActTask* f = g_pool.freeList; f; f = f->next) {
        if (f == task) {
            return true;
        }
    }
    return false;
}

bool IsRoot(const ActTask* task) {
    for (const ActTask* root : g_pool.roots) {
        if (root == task) {
            return true;
        }
    }
    return false;
}

// A task that may be freed or attached: made by MakeAct and not yet given back.
bool IsMadeTask(const ActTask* task) {
    return g_pool.started && InPool(task) && !IsRoot(task) && !IsFree(task);
}

ActTask* TakeFree() {
    ActTask* task = g_pool.freeList;
    if (task) {
        g_pool.freeList = task->next;
        task->next = nullptr;
    }
    return task;
}

void PutFree(ActTask* task) {
    *task = ActTask{};
    task->next = g_pool.freeList;
    g_pool.freeList = task;
}

ActTask* Predecessor(ActTask* child) {
    ActTask* p = child;
    while (p->next != child) {
        p = p->next;
    }
    return p;
}

// Removes the task from its parent's circular child list, keeping the parent's
// last-child reference valid.
void Unlink(ActTask* task) {
    ActTask* parent = task->parent;
    if (task->next == task) {
        parent->lastChild = nullptr;
    } else {
        ActTask* before = Predecessor(task);
        before->next = task->next;
        if (parent->lastChild == task) {
            parent->lastChild = before;
        }
    }
    task->parent = nullptr;
    task->next = nullptr;
}

// Children go from the last to the first; each is unlinked, told it is destroyed
// and returned to the pool before its predecessor is taken.
void DestroyTree(ActTask* task) {
    while (ActTask* child = task->lastChild) {
        DestroyTree(child);
        PutFree(child);
    }
    if (ActTask* parent = task->parent) {
        SendAct(parent, kActChildRemoved, task, nullptr);
        Unlink(task);
    }
    SendAct(task, kActDestroy, nullptr, nullptr);
}

void RunChildren(ActTask* task) {
    ActTask* last = task->lastChild;
    if (!last) {
        return;
    }
    ActTask* child = last->next;
    for (;;) {
        // Taken before the run: the child may free itself.
        ActTask* next = child->next;
        bool end = child == last || child == task->lastChild;
        if (child->flags & kActEnabled) {
            RunAct(child);
        }
        if (end || !next || next->parent != task) {
            return;
        }
        child = next;
    }
}

} // namespace

void StartActPool() {
    g_pool = ActPool{};
    for (int i = kActRecords - 1; i >= 0; --i) {
        PutFree(&g_pool.records[i]);
    }
    for (int level = 0; level < kActLevels; ++level) {
        ActTask* root = TakeFree();
        if (!root) {
            RaiseEmpty();
        }
        root->flags = kActEnabled;
        g_pool.roots[level] = root;
    }
    g_pool.started = true;
}

ActTask* MakeAct(ActCallback callback, void* data) {
    ActTask* task = g_pool.started ? TakeFree() : nullptr;
    if (!task) {
        RaiseEmpty();
    }
    *task = ActTask{};
    task->callback = callback;
    task->data = data;
    task->flags = kActEnabled;
    try {
        SendAct(task, kActCreate, nullptr, nullptr);
    } catch (...) {
        // A task that failed to start is given back, so the pool does not shrink.
        PutFree(task);
        throw;
    }
    return task;
}

int RunAct(ActTask* task) {
    if (!task) {
        return 0;
    }
    SendAct(task, kActRun, nullptr, nullptr);
    RunChildren(task);
    return SendAct(task, kActAfterChildren, nullptr, nullptr);
}

int SendAct(ActTask* task, int message, ActTask* other, void* data) {
    if (!task || !task->callback) {
        return 0;
    }
    return task->callback(task, message, other, data);
}

void FreeAct(ActTask* task) {
    // Freeing a record twice would chain it into the free list twice.
    if (!IsMadeTask(task)) {
        return;
    }
    DestroyTree(task);
    PutFree(task);
}

void AttachAct(int level, ActTask* task) {
    if (level < 0 || level >= kActLevels || !IsMadeTask(task)) {
        return;
    }
    if (task->parent) {
        Unlink(task); // a task hangs in one tree only
    }
    ActTask* root = g_pool.roots[level];
    if (ActTask* last = root->lastChild) {
        task->next = last->next;
        last->next = task;
    } else {
        task->next = task;
    }
    root->lastChild = task;
    task->parent = root;
    SendAct(task, kActAttached, nullptr, nullptr);
}

int RunActLevels(int first, int last) {
    if (!g_pool.started) {
        return 0;
    }
    if (last == -1 || last >= kActLevels) {
        last = kActLevels - 1;
    }
    int result = 0;
    for (int level = first < 0 ? 0 : first; level <= last; ++level) {
        result = RunAct(g_pool.roots[level]);
    }
    return result;
}

void FreeActLevels() {
    if (!g_pool.started) {
        return;
    }
    for (ActTask* root : g_pool.roots) {
        DestroyTree(root);
    }
    g_pool.started = false;
    g_pool.freeList = nullptr;
    g_pool.roots = {};
}

} // namespace velmor
