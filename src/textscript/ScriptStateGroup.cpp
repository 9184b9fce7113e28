#include "textscript/ScriptStateGroup.h"

#include "act/Wait.h"
#include "misc/Debug.h"
#include "misc/Error.h"
#include "misc/InputState.h"
#include "textscript/ScriptRunState.h"
#include "textscript/VariableStore.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace velmor::TextScript {

namespace {

// Held input bits that make the group tell its task to skip.
constexpr uint32_t kTaskSkipBits = 0x50000;

// The line of the missing frame step's error, in the engine's own numbering.
constexpr int32_t kLineNoFrameStep = 27;

// One frame of the game, through the step the start-up installed.
void StepFrame() {
    FrameHook doFrame = GetDoFrameHook();
    if (!doFrame) {
        // Without the frame step the task would never see time pass: fail, not hang.
        DebugPrint(u"Script: no frame step installed\n");
        RaiseError(u"textscript", kLineNoFrameStep, ExceptionHandleT::kError, nullptr,
                   u"Script: no frame step installed");
    }
    doFrame();
}

} // namespace

void NodeDeleter::operator()(ScriptStateNode* node) const {
    // The block begins with the most derived object, which need not be where its
    // ScriptStateNode part is.
    void* block = dynamic_cast<void*>(node);
    ScriptStateGroup* group = node->m_group;
    bool inHeap = node->m_inHeap;
    node->~ScriptStateNode();
    if (group) {
        group->FreeNode(block, inHeap);
    } else if (inHeap) {
        Free(NodeHeap(), block);
    } else {
        ::operator delete(block);
    }
}

void* ScriptStateGroup::AllocateNode(size_t size, size_t alignment, bool& inHeap) {
    // The node heap's blocks are kNodeBlockSize bytes at kNodeAlignment.
    inHeap = size <= kNodeBlockSize && alignment <= kNodeAlignment;
    if (inHeap) {
        if (void* block = m_nodes.Take()) {
            return block;
        }
        inHeap = false;
    }
    return ::operator new(size);
}

void ScriptStateGroup::FreeNode(void* block, bool inHeap) {
    if (inHeap) {
        m_nodes.Give(block);
    } else {
        ::operator delete(block);
    }
}

ScriptStateGroup::~ScriptStateGroup() {
    if (RunState().currentGroup == this) {
        RunState().currentGroup = nullptr;
    }
    // Run lets go of its task on every way out; this frees one handed over outside a
    // run. The derived parts of the group are gone by now, so its last message must
    // not use them.
    try {
        FreeTask();
    } catch (...) {
        // Its last message failed; the record is back in the pool all the same.
        DebugPrint(u"Script: a task failed while it was freed\n");
    }
    for (ScriptStateNode* n = m_first; n;) {
        NodePtr owned(n);
        n = n->m_next;
    }
}

NodePtr ScriptStateGroup::CreateNode() {
    return MakeNode<ScriptStateNode>();
}

uint32_t ScriptStateGroup::AddText(uint32_t type, std::u16string_view text) {
    std::u16string& pool = m_texts.at(type);
    if (text.size() > UINT32_MAX - pool.size()) {
        throw std::length_error("script text exceeds 2^32 - 1 characters");
    }
    auto offset = static_cast<uint32_t>(pool.size());
    pool.append(text);
    return offset;
}

uint32_t ScriptStateGroup::AddTexts(std::u16string&& texts) {
    std::u16string& pool = m_texts[ArgumentRecord::kText];
    if (!pool.empty() || texts.size() > UINT32_MAX) {
        return AddText(ArgumentRecord::kText, texts);
    }
    pool = std::move(texts);
    return 0;
}

std::u16string_view ScriptStateGroup::Text(uint32_t type, uint32_t offset, uint32_t length) const {
    if (type >= m_texts.size()) {
        return {};
    }
    const std::u16string& pool = m_texts[type];
    if (offset > pool.size() || length > pool.size() - offset) {
        return {};
    }
    return std::u16string_view(pool).substr(offset, length);
}

void ScriptStateGroup::Append(NodePtr node) {
    ScriptStateNode* n = node.release();
    n->m_group = this;
    n->m_prev = m_last;
    n->m_next = nullptr;
    if (m_last) {
        m_last->m_next = n;
    } else {
        m_first = n;
    }
    m_last = n;
    ++m_count;
}

ScriptStateNode* ScriptStateGroup::FindPage(int32_t page) const {
    for (ScriptStateNode* n = m_first; n; n = n->Next()) {
        if (n->Kind() == kind::kPageBreak && n->Page() == page) {
            return n;
        }
    }
    return nullptr;
}

void ScriptStateGroup::SetCurrentTask(ActTask* task) {
    if (m_task != task) {
        FreeTask();
    }
    m_task = task;
}

void ScriptStateGroup::Prepare() {
    RunState().currentPage = 0;
    // The variables of the judge conditions exist before the first command runs.
    for (const JudgeBlock& block : m_judges) {
        for (const IVJUDGECONDITION& c : block.conditions) {
            if (c.left.empty()) {
                break;
            }
            RegisterVariable(c.left);
            RegisterVariable(c.right);
        }
    }
    FreeTask();
}

ScriptAbort ScriptStateGroup::Run(int32_t startPage) {
    Prepare();
    try {
        return RunNodes(startPage);
    } catch (const ScriptError2& e) {
        DebugPrint(u"%s(%d): Runtime Error: %s\n", m_name, e.Line(), e.Message());
        FreeTask();
        RaiseError(m_name, e.Line(), ExceptionHandleT::kError, nullptr, u"%s", e.Message());
    } catch (const ExceptionHandleT& e) {
        // The task goes now, while what it animates still exists. The quit marker ends the
        // run and passes on, so that the game ends however deep the run lies (a scene
        // replayed from the title); an engine error inside a command (a file it needed is
        // missing) is the game's end too, reported as every fatal error is, never a quiet
        // end that looks like success.
        FreeTask();
        if (e.IsQuit()) {
            Finish();
        }
        throw;
    } catch (const ScriptException& e) {
        FreeTask();
        ScriptAbort result = ScriptAbort::None;
        if (e.Reason() == ScriptAbort::Title || e.Reason() == ScriptAbort::Load) {
            SnapshotVariables();
            result = e.Reason();
        } else if (e.Reason() == ScriptAbort::StepBack) {
            result = e.Reason();
        }
        Finish();
        return result;
    }
}

ScriptAbort ScriptStateGroup::RunNodes(int32_t startPage) {
    ScriptStateNode* node = StartNode(startPage);
    uint64_t frames = FramesStepped();
    uint32_t withoutFrame = 0;
    while (node) {
        m_current = node;
        node = m_current->Execute();
        DriveTask();
        if (FramesStepped() != frames) {
            withoutFrame = 0;
        } else if (++withoutFrame >= kNodesPerFrame) {
            // With no frame step installed (a tool, a test) there is nothing to serve.
            if (FrameHook doFrame = GetDoFrameHook()) {
                doFrame();
            }
            withoutFrame = 0;
        }
        frames = FramesStepped();
    }
    Finish();
    return ScriptAbort::None;
}

ScriptStateNode* ScriptStateGroup::StartNode(int32_t startPage) {
    if (startPage == -1) {
        return m_first;
    }
    ScriptStateNode* page = FindPage(startPage);
    if (!page) {
        RaiseScriptError(startPage, u"再開できるページが見つかりません");
    }
    RunState().currentPage = startPage;
    return page->Next();
}

// Drives the task a command handed over until it ends; held skip keys hurry it on.
void ScriptStateGroup::DriveTask() {
    while (m_task) {
        RunAct(m_task);
        StepFrame();
        // The frame may have let go of the task (a command that clears it).
        if (m_task && m_task->state != kActFinished &&
            (GetInputState().held & kTaskSkipBits) != 0) {
            SendAct(m_task, kActSkip, nullptr, nullptr);
        }
        if (m_task && m_task->state == kActFinished) {
            FreeTask();
        }
    }
}

void ScriptStateGroup::FreeTask() {
    // Cleared first: the task's last messages must not find it current.
    if (ActTask* task = std::exchange(m_task, nullptr)) {
        FreeAct(task);
    }
}

} // namespace velmor::TextScript
