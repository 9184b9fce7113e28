#include "textscript/ScriptStateGroup.h"

#include "misc/Debug.h"
#include "misc/Error.h"
#include "textscript/ScriptRunState.h"
#include "textscript/ScriptTask.h"
#include "textscript/VariableStore.h"

namespace velmor::TextScript {

ScriptStateGroup::~ScriptStateGroup() {
    if (RunState().currentGroup == this) {
        RunState().currentGroup = nullptr;
    }
    for (ScriptStateNode* n = first_; n;) {
        NodePtr owned(n);
        n = n->next_;
    }
}

NodePtr ScriptStateGroup::CreateNode() {
    return MakeNode<ScriptStateNode>();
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

void ScriptStateGroup::SetCurrentTask(std::unique_ptr<ScriptTask> task) {
    task_ = std::move(task);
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
    task_.reset();
}

int ScriptStateGroup::Run(int32_t startPage) {
    Prepare();
    try {
        return RunNodes(startPage);
    } catch (const ScriptError2& e) {
        DebugPrint(u"%s(%d): Runtime Error: %s\n", name_, e.Line(), e.Message());
        RaiseError(name_, e.Line(), ExceptionHandleT::kError, nullptr, u"%s", e.Message());
    } catch (const ExceptionHandleT&) {
        // A failed resource inside a command ends the run quietly.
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
    const ScriptFrameHooks& hooks = GetScriptFrameHooks();
    while (task_) {
        task_->RunOnce();
        if (hooks.doFrame) {
            hooks.doFrame();
        }
        uint32_t held = hooks.heldInput ? hooks.heldInput() : 0;
        if (!task_->Finished() && (held & kTaskSkipBits) != 0) {
            task_->Skip();
        }
        if (task_->Finished()) {
            task_.reset();
        }
    }
}

void ScriptStateGroup::FreeTask() {
    task_.reset();
}

} // namespace velmor::TextScript
