/*
 * Tests the action-task pool and its trees. MakeAct takes records from a fixed pool and FreeAct
 * returns them. A parent reaches its children as a circular list through lastChild, RunAct walks a
 * tree, and tasks attached to numbered levels are run by RunActLevels and freed by FreeActLevels.
 * Every task uses Record, which logs each message to g_log so tests can compare exact message
 * order; g_freeOnRun and g_afterResult steer what it does. SetUp restarts the pool and clears the
 * log, and TearDown frees the levels. Tests that stop the pool start it again before they return.
 */
#include "act/ActTask.h"
#include "misc/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmor {
namespace {

// One logged message: the task that got it, the message, and the other task involved (the removed
// child, or none).
struct Event {
    ActTask* task;
    int message;
    ActTask* other;
    bool operator==(const Event&) const = default;
};

std::vector<Event> g_log;
ActTask* g_freeOnRun = nullptr; // the task that frees itself when it runs
int g_afterResult = 0;

// Freeing a task inside its own run message lets tests check the walk survives a task vanishing
// mid-run.
int Record(ActTask* task, int message, ActTask* other, void*) {
    g_log.push_back({task, message, other});
    if (message == kActRun && task == g_freeOnRun) {
        FreeAct(task);
    }
    // Only the after-children answer carries a value; RunAct hands it back to the caller.
    return message == kActAfterChildren ? g_afterResult : 0;
}

// Checks that a throw from the create message reaches MakeAct's caller and the record goes back to
// the pool.
int ThrowOnCreate(ActTask*, int message, ActTask*, void*) {
    if (message == kActCreate) {
        throw std::runtime_error("no work memory");
    }
    return 0;
}

// Hangs `child` under `parent` as its last child, as AttachAct does for level roots.
void Adopt(ActTask* parent, ActTask* child) {
    // lastChild->next is the first child, so the new child takes over that link. With children a
    // and b (b->next == a), adding c gives c->next = a, b->next = c and lastChild = c. A lone
    // child points to itself.
    if (parent->lastChild) {
        child->next = parent->lastChild->next;
        parent->lastChild->next = child;
    } else {
        child->next = child;
    }
    parent->lastChild = child;
    child->parent = parent;
}

// Starts at the first child (lastChild->next) and stops after lastChild, giving document order.
std::vector<ActTask*> Children(ActTask* parent) {
    std::vector<ActTask*> out;
    if (ActTask* last = parent->lastChild) {
        ActTask* c = last;
        do {
            c = c->next;
            out.push_back(c);
        } while (c != last);
    }
    return out;
}

class ActTaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartActPool();
        g_log.clear();
        g_freeOnRun = nullptr;
        g_afterResult = 0;
    }
    void TearDown() override { FreeActLevels(); }

    ActTask* Parent3(std::vector<ActTask*>& kids) {
        ActTask* parent = MakeAct(Record, nullptr);
        for (int i = 0; i < 3; ++i) {
            kids.push_back(MakeAct(Record, nullptr));
            Adopt(parent, kids.back());
        }
        // Clears the create messages so expectations show only what the test does.
        g_log.clear();
        return parent;
    }
};

// Checks the error MakeAct raises when no record is left: its source, line and message, and that
// it does not quit.
void ExpectEmptyMemory(const std::function<void()>& action) {
    try {
        action();
        ADD_FAILURE() << "no error raised";
    } catch (const ExceptionHandleT& e) {
        EXPECT_EQ(e.Source(), u"act");
        EXPECT_EQ(e.Line(), 224);
        EXPECT_EQ(e.Message(), u"MakeACT: Empty Memory!!");
        EXPECT_FALSE(e.IsQuit());
    }
}

// 112 records can be taken; the 113th raises. Each record made sends one create message, so the
// log holds 112. A fresh record has flags kActEnabled, state 0 and the given data.
TEST_F(ActTaskTest, MakesExactly112TasksThenRaises) {
    std::vector<ActTask*> made;
    for (int i = 0; i < 112; ++i) {
        made.push_back(MakeAct(Record, &made));
    }
    ExpectEmptyMemory([] { MakeAct(Record, nullptr); });
    ASSERT_EQ(g_log.size(), 112u);
    EXPECT_EQ(g_log[0], (Event{made[0], kActCreate, nullptr}));
    EXPECT_EQ(made[5]->flags, kActEnabled);
    EXPECT_EQ(made[5]->state, 0);
    EXPECT_EQ(made[5]->data, &made);
    // A freed record is the next one handed out.
    FreeAct(made[40]);
    EXPECT_EQ(MakeAct(Record, nullptr), made[40]);
}

TEST_F(ActTaskTest, PoolNotStartedRaisesAndRunsNothing) {
    // With the pool stopped, MakeAct raises and RunActLevels runs nothing and returns 0.
    FreeActLevels();
    ExpectEmptyMemory([] { MakeAct(Record, nullptr); });
    EXPECT_EQ(RunActLevels(0, -1), 0);
    FreeActLevels(); // a second time does nothing
    StartActPool();
}

TEST_F(ActTaskTest, BadFreesLeaveThePoolWhole) {
    ActTask* task = MakeAct(Record, nullptr);
    FreeAct(task);
    FreeAct(task); // twice
    ActTask outside;
    FreeAct(&outside);
    FreeAct(nullptr);
    try {
        MakeAct(ThrowOnCreate, nullptr); // gives its record back
        ADD_FAILURE() << "the create message's exception must come through";
    } catch (const std::runtime_error&) {
    }
    // After a double free, a foreign task, a null pointer and a failed create, exactly 112
    // distinct records can still be taken: sorting lets adjacent_find show there are no
    // duplicates.
    std::vector<ActTask*> made;
    for (int i = 0; i < 112; ++i) {
        made.push_back(MakeAct(nullptr, nullptr));
    }
    std::sort(made.begin(), made.end());
    EXPECT_EQ(std::adjacent_find(made.begin(), made.end()), made.end());
    EXPECT_THROW(MakeAct(nullptr, nullptr), ExceptionHandleT);
}

TEST_F(ActTaskTest, FreeingAParentRemovesChildrenLastFirst) {
    std::vector<ActTask*> k;
    ActTask* parent = Parent3(k);
    FreeAct(parent);
    // Children go last to first. The parent hears of each removal before that child is destroyed,
    // and the parent is destroyed last.
    std::vector<Event> expected = {
        {parent, kActChildRemoved, k[2]}, {k[2], kActDestroy, nullptr},
        {parent, kActChildRemoved, k[1]}, {k[1], kActDestroy, nullptr},
        {parent, kActChildRemoved, k[0]}, {k[0], kActDestroy, nullptr},
        {parent, kActDestroy, nullptr},
    };
    EXPECT_EQ(g_log, expected);
}

TEST_F(ActTaskTest, FreeingAChildTellsItsParent) {
    std::vector<ActTask*> k;
    ActTask* parent = Parent3(k);
    FreeAct(k[1]);
    EXPECT_EQ(g_log,
              (std::vector<Event>{{parent, kActChildRemoved, k[1]}, {k[1], kActDestroy, nullptr}}));
    EXPECT_EQ(Children(parent), (std::vector<ActTask*>{k[0], k[2]}));
    FreeAct(k[2]); // the last child: the parent's reference moves back
    EXPECT_EQ(parent->lastChild, k[0]);
    EXPECT_EQ(Children(parent), (std::vector<ActTask*>{k[0]}));
}

TEST_F(ActTaskTest, RunVisitsEnabledChildrenBetweenRunAndAfter) {
    std::vector<ActTask*> k;
    ActTask* parent = Parent3(k);
    ActTask* grandchild = MakeAct(Record, nullptr);
    Adopt(k[1], grandchild);
    k[1]->flags = 0; // disabled: neither it nor its children run
    g_log.clear();
    g_afterResult = 7;
    // Run order is the parent's run, then each enabled child's run and after-children, then the
    // parent's after-children. The parent's after-children answer (7) is returned; a task with no
    // callback returns 0.
    EXPECT_EQ(RunAct(parent), 7);
    std::vector<Event> expected = {
        {parent, kActRun, nullptr},         {k[0], kActRun, nullptr},
        {k[0], kActAfterChildren, nullptr}, {k[2], kActRun, nullptr},
        {k[2], kActAfterChildren, nullptr}, {parent, kActAfterChildren, nullptr},
    };
    EXPECT_EQ(g_log, expected);
    EXPECT_EQ(RunAct(MakeAct(nullptr, nullptr)), 0);
}

TEST_F(ActTaskTest, ChildFreeingItselfWhileRunningDoesNotStopItsSiblings) {
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        std::vector<ActTask*> k;
        ActTask* parent = Parent3(k);
        // The self-freeing child is put at each position in turn. All three must still run, and
        // only the freed child leaves the list.
        g_freeOnRun = k[which];
        RunAct(parent);
        std::vector<ActTask*> ran;
        for (const Event& e : g_log) {
            if (e.message == kActRun && e.task != parent) {
                ran.push_back(e.task);
            }
        }
        EXPECT_EQ(ran, k);
        k.erase(k.begin() + which);
        EXPECT_EQ(Children(parent), k);
        FreeAct(parent);
    }
}

TEST_F(ActTaskTest, LevelsRunInOrderAndFreeWithTheirTrees) {
    ActTask* late = MakeAct(Record, nullptr);
    ActTask* early = MakeAct(Record, nullptr);
    ActTask* early2 = MakeAct(Record, nullptr);
    AttachAct(9, late);
    AttachAct(2, early);
    AttachAct(2, early2);
    AttachAct(16, MakeAct(Record, nullptr)); // no such level: ignored
    // Index 3 is the first attach, after the three create messages.
    EXPECT_EQ(g_log[3], (Event{late, kActAttached, nullptr}));
    g_log.clear();
    RunActLevels(0, -1);
    std::vector<ActTask*> order;
    for (const Event& e : g_log) {
        if (e.message == kActRun) {
            order.push_back(e.task);
        }
    }
    // Lower levels run first, and tasks within a level run in attach order.
    EXPECT_EQ(order, (std::vector<ActTask*>{early, early2, late}));
    g_log.clear();
    RunActLevels(3, 8);
    EXPECT_TRUE(g_log.empty());
    FreeActLevels();
    // Each level is freed last-attached first; level 2 goes before level 9.
    EXPECT_EQ(g_log, (std::vector<Event>{{early2, kActDestroy, nullptr},
                                         {early, kActDestroy, nullptr},
                                         {late, kActDestroy, nullptr}}));
    StartActPool();
}

} // namespace
} // namespace velmor
