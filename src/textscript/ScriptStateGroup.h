// The compiled program of one script: its node list, its name, the reader that
// compiles it, the jump and judge tables of "iv.txt", and the state of its run.
#pragma once

#include "act/ActTask.h"
#include "textscript/JumpTables.h"
#include "textscript/ScriptReader.h"
#include "textscript/ScriptStateNode.h"

#include <memory>
#include <memory_resource>
#include <new>
#include <string>
#include <vector>

namespace velmor::TextScript {

// A node placed in its group's node store: letting go of it runs its destructor, and
// the memory goes back with the store when the group goes.
struct NodeDeleter {
    void operator()(ScriptStateNode* node) const { node->~ScriptStateNode(); }
};
using NodePtr = std::unique_ptr<ScriptStateNode, NodeDeleter>;

class ScriptStateGroup {
public:
    ScriptStateGroup() = default;
    virtual ~ScriptStateGroup();
    ScriptStateGroup(const ScriptStateGroup&) = delete;
    ScriptStateGroup& operator=(const ScriptStateGroup&) = delete;

    // A new, unlinked node of this group on the reader's current line. The game's
    // group makes its own node class here, with MakeNode<ItsNode>().
    virtual NodePtr CreateNode();
    // Called by Run first: page 0, judge variables registered, no task.
    virtual void Prepare();
    // Called when a run ends normally or quietly; nothing in the base class.
    virtual void Finish() {}
    // Runs from the page break numbered `startPage` (-1: from the first node).
    // Returns 0 (ended), 1 (back to the title) or 2 (load a game).
    virtual int Run(int32_t startPage);

    void Append(NodePtr node);

    // Makes a node of class T (constructed from this group and the reader's line) in
    // the group's node store. A script has many thousands of nodes: taking them from
    // one store and releasing it at once is far cheaper than a heap block each.
    template <typename T> NodePtr MakeNode() {
        void* memory = nodeStore_.allocate(sizeof(T), alignof(T));
        return NodePtr(new (memory) T(this, reader_.Line()));
    }
    ScriptStateNode* First() const { return first_; }
    ScriptStateNode* Last() const { return last_; }
    size_t Count() const { return count_; }
    // The page-break node numbered `page`, or none.
    ScriptStateNode* FindPage(int32_t page) const;

    const std::u16string& ScriptName() const { return name_; }
    void SetScriptName(std::u16string_view name) { name_ = name; }
    ScriptReader& Reader() { return reader_; }

    JumpTable& Jumps() { return jumps_; }
    const JumpTable& Jumps() const { return jumps_; }
    std::vector<JudgeBlock>& Judges() { return judges_; }
    const std::vector<JudgeBlock>& Judges() const { return judges_; }

    ScriptStateNode* CurrentNode() const { return current_; }
    // A task of the pool that the running command hands over for the group to drive
    // to its end. The group frees it: when it ends, when the run ends in any other
    // way, when another one replaces it, and (one handed over outside a run) when
    // the next run starts or the group goes.
    ActTask* CurrentTask() const { return task_; }
    void SetCurrentTask(ActTask* task);

private:
    ScriptStateNode* StartNode(int32_t startPage);
    int RunNodes(int32_t startPage);
    void DriveTask();
    void FreeTask();

    // The list owns its nodes, which live in the node store; the group destroys them
    // when it goes, and the store's memory goes with it.
    std::pmr::monotonic_buffer_resource nodeStore_;
    ScriptStateNode* first_ = nullptr;
    ScriptStateNode* last_ = nullptr;
    size_t count_ = 0;
    std::u16string name_;
    ScriptReader reader_;
    JumpTable jumps_;
    std::vector<JudgeBlock> judges_;
    ScriptStateNode* current_ = nullptr;
    ActTask* task_ = nullptr;
};

} // namespace velmor::TextScript
