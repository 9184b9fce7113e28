// The compiled program of one script: its node list, its name, the reader that
// compiles it, the jump and judge tables of "iv.txt", and the state of its run.
#pragma once

#include "act/ActTask.h"
#include "misc/Error.h"
#include "textscript/BlockCache.h"
#include "textscript/JumpTables.h"
#include "textscript/ScriptReader.h"
#include "textscript/ScriptStateNode.h"

#include <array>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

namespace velmor::TextScript {

// Letting go of a node runs its destructor (which frees its operands) and frees its
// block.
struct NodeDeleter {
    void operator()(ScriptStateNode* node) const;
};
using NodePtr = std::unique_ptr<ScriptStateNode, NodeDeleter>;

class ScriptStateGroup {
public:
    // A script can jump in a circle through pages that wait for nothing (no message was
    // shown, so the page break does not stop). DoFrame is what reads the close button,
    // F12 and the menu, so after this many commands without a frame Run steps one
    // itself. A command that does not wait takes about a microsecond (a jump longer in
    // a long script, as it looks for its label from the top), so a looping script
    // still gets several frames a second, and a script that waits, whose own frames
    // restart the count, never meets the bound.
    static constexpr uint32_t kNodesPerFrame = 10000;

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
    // Runs from the page break numbered `startPage` (-1: from the first node). Returns
    // how the run ended: None (by itself), Title, Load or StepBack (the request that
    // unwound it; the game's group goes back a page for the last, a plain group ends). A
    // script error raises the engine error that reports it; the quit marker and engine
    // errors raised inside a command pass on.
    virtual ScriptAbort Run(int32_t startPage);

    void Append(NodePtr node);

    // Makes a node of class T, constructed from this group and the reader's line, in a
    // block of the node heap, or in the general heap when T does not fit a block.
    template <typename T> NodePtr MakeNode() {
        static_assert(std::is_base_of_v<ScriptStateNode, T>);
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        bool inHeap = false;
        void* block = AllocateNode(sizeof(T), alignof(T), inHeap);
        ScriptStateNode* node;
        try {
            node = new (block) T(this, m_reader.Line());
        } catch (...) {
            FreeNode(block, inHeap);
            throw;
        }
        node->m_inHeap = inHeap;
        return NodePtr(node);
    }
    ScriptStateNode* First() const { return m_first; }
    ScriptStateNode* Last() const { return m_last; }
    size_t Count() const { return m_count; }
    // The page-break node numbered `page`, or none.
    ScriptStateNode* FindPage(int32_t page) const;

    const std::u16string& ScriptName() const { return m_name; }
    void SetScriptName(std::u16string_view name) { m_name = name; }
    ScriptReader& Reader() { return m_reader; }

    // The operands' texts, one after another in two pools by the type tag of their
    // records (ArgumentRecord::kWord, kText): two growing buffers per script instead of
    // a heap block per operand. AddText returns where `text` begins in the pool of
    // `type`; a pool is limited to 2^32 - 1 characters (std::length_error past that).
    uint32_t AddText(uint32_t type, std::u16string_view text);
    // Adds the messages converted all at once, without copying them when the pool is
    // still empty; returns where they begin in the kText pool.
    uint32_t AddTexts(std::u16string&& texts);
    // The span of the pool of `type`; empty when it lies outside.
    std::u16string_view Text(uint32_t type, uint32_t offset, uint32_t length) const;

    JumpTable& Jumps() { return m_jumps; }
    const JumpTable& Jumps() const { return m_jumps; }
    std::vector<JudgeBlock>& Judges() { return m_judges; }
    const std::vector<JudgeBlock>& Judges() const { return m_judges; }

    ScriptStateNode* CurrentNode() const { return m_current; }
    // A task of the pool that the running command hands over for the group to drive
    // to its end. The group frees it: when it ends, when the run ends in any other
    // way, when another one replaces it, and (one handed over outside a run) when
    // the next run starts or the group goes.
    ActTask* CurrentTask() const { return m_task; }
    void SetCurrentTask(ActTask* task);

    // The blocks of the argument heaps that this group's nodes take and give back.
    BlockCache& ArgumentRecords() { return m_records; }
    BlockCache& ArgumentCells() { return m_cells; }

private:
    friend struct NodeDeleter;
    // A block of the node heap when `size` fits one (`inHeap` is set then), else one
    // of the general heap. Never none: std::bad_alloc when memory is exhausted.
    void* AllocateNode(size_t size, size_t alignment, bool& inHeap);
    void FreeNode(void* block, bool inHeap);
    ScriptStateNode* StartNode(int32_t startPage);
    ScriptAbort RunNodes(int32_t startPage);
    void DriveTask();
    void FreeTask();

    // The caches outlive the nodes, which give their blocks back to them.
    BlockCache m_nodes{NodeHeap()};
    BlockCache m_cells{ArgumentCellHeap()};
    BlockCache m_records{ArgumentHeap()};
    // The list owns its nodes; the group destroys them when it goes.
    ScriptStateNode* m_first = nullptr;
    ScriptStateNode* m_last = nullptr;
    size_t m_count = 0;
    std::u16string m_name;
    std::array<std::u16string, 2> m_texts;
    ScriptReader m_reader;
    JumpTable m_jumps;
    std::vector<JudgeBlock> m_judges;
    ScriptStateNode* m_current = nullptr;
    ActTask* m_task = nullptr;
};

} // namespace velmor::TextScript
