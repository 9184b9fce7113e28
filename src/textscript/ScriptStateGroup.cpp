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

// One frame of the game, through the step the start-up installed.
void StepFrame() {
    FrameHook doFrame = GetDoFrameHook();
    if (!doFrame) {
        // Without the frame step the task would never see time pass: fail, not hang.
        DebugPrint(u"Script: no frame step installed\n");
        RaiseError(u"textscript", __LINE__, ExceptionHandleT::kError, nullptr,
                   u"Script: no frame step installed");
    }
    doFrame();
}

} // namespace

void NodeDeleter::operator()(ScriptStateNode* node) const {
    // The block begins with the most derived object, which need not be where its
    // ScriptStateNode part is.
    void* block = dynamic_cast<void*>(node);
    ScriptStateGroup* group = node->group_;
    bool inHeap = node->inHeap_;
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
        if (void* block = nodes_.Take()) {
            return block;
        }
        inHeap = false;
    }
    return ::operator new(size);
}

void ScriptStateGroup::FreeNode(void* block, bool inHeap) {
    if (inHeap) {
        nodes_.Give(block);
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
    for (ScriptStateNode* n = first_; n;) {
        NodePtr owned(n);
        n = n->next_;
    }
}

NodePtr ScriptStateGroup::CreateNode() {
    return MakeNode<ScriptStateNode>();
}

uint32_t ScriptStateGroup::AddText(uint32_t type, std::u16string_view text) {
    std::u16string& pool = texts_.at(type);
    if (text.size() > UINT32_MAX - pool.size()) {
        throw std::length_error("script text exceeds 2^32 - 1 characters");
    }
    auto offset = static_cast<uint32_t>(pool.size());
    pool.append(text);
    return offset;
}

uint32_t ScriptStateGroup::AddTexts(std::u16string&& texts) {
    std::u16string& pool = texts_[ArgumentRecord::kText];
    if (!pool.empty() || texts.size() > UINT32_MAX) {
        return AddText(ArgumentRecord::kText, texts);
    }
    pool = std::move(texts);
    return 0;
}

std::u16string_view ScriptStateGroup::Text(uint32_t type, uint32_t offset, uint32_t length) const {
    if (type >= texts_.size()) {
        return {};
    }
    const std::u16string& pool = texts_[type];
    if (offset > pool.size() || length > pool.size() - offset) {
        return {};
    }
    return std::u16string_view(pool).substr(offset, length);
}

void ScriptStateGroup::Append(NodePtr node) {
    ScriptStateNode* n = node.release();
    n->group_ = this;
    n->prev_ = last_;
    n->next_ = nullptr;
    if (last_) {
        last_->next_ = n;
    } else {
        first_ = n;
    }
    last_ = n;
    ++count_;
}

ScriptStateNode* ScriptStateGroup::FindPage(int32_t page) const {
    for (ScriptStateNode* n = first_; n; n = n->Next()) {
        if (n->Kind() == kind::kPageBreak && n->Page() == page) {
            return n;
        }
    }
    return nullptr;
}

void ScriptStateGroup::SetCurrentTask(ActTask* task) {
    if (task_ != task) {
        FreeTask();
    }
    task_ = task;
}

void ScriptStateGroup::Prepare() {
    RunState().currentPage = 0;
    // The variables of the judge conditions exist before the first command runs.
    for (const JudgeBlock& block : judges_) {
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

int ScriptStateGroup::Run(int32_t startPage) {
    Prepare();
    try {
        return RunNodes(startPage);
    } catch (const ScriptError2& e) {
        DebugPrint(u"%s(%d): Runtime Error: %s\n", name_, e.Line(), e.Message());
        FreeTask();
        RaiseError(name_, e.Line(), ExceptionHandleT::kError, nullptr, u"%s", e.Message());
    } catch (const ExceptionHandleT&) {
        // A failed resource inside a command (or the quit marker from a frame) ends
        // the run quietly. The task goes now, while what it animates still exists.
        FreeTask();
        Finish();
        return 0;
    } catch (const ScriptException& e) {
        FreeTask();
        int result = 0;
        if (e.Code() == ScriptException::kTitle || e.Code() == ScriptException::kLoad) {
            SnapshotVariables();
            result = e.Code() + 1;
        }
        Finish();
        return result;
    }
}

int ScriptStateGroup::RunNodes(int32_t startPage) {
    ScriptStateNode* node = StartNode(startPage);
    while (node) {
        current_ = node;
        node = current_->Execute();
        DriveTask();
    }
    Finish();
    return 0;
}

ScriptStateNode* ScriptStateGroup::StartNode(int32_t startPage) {
    if (startPage == -1) {
        return first_;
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
    while (task_) {
        RunAct(task_);
        StepFrame();
        // The frame may have let go of the task (a command that clears it).
        if (task_ && task_->state != kActFinished && (GetInputState().held & kTaskSkipBits) != 0) {
            SendAct(task_, kActSkip, nullptr, nullptr);
        }
        if (task_ && task_->state == kActFinished) {
            FreeTask();
        }
    }
}

void ScriptStateGroup::FreeTask() {
    // Cleared first: the task's last messages must not find it current.
    if (ActTask* task = std::exchange(task_, nullptr)) {
        FreeAct(task);
    }
}

} // namespace velmor::TextScript
