// A task that a running command hands to its group to be driven frame by frame until
// it ends (a fade, a timed hold). The game wraps its tasks in this; the group needs
// only these four things of them, and the frame step and input of the game layer.
#pragma once

#include <cstdint>
#include <functional>

namespace velmor::TextScript {

class ScriptTask {
public:
    // Destroying the task frees it.
    virtual ~ScriptTask() = default;
    // Runs the task once: its callback and its enabled children.
    virtual void RunOnce() = 0;
    // Whether the task has reached its end state (-1).
    virtual bool Finished() const = 0;
    // Sends the skip message (0x8000).
    virtual void Skip() = 0;
};

// Held input bits that make the group skip the running task (Ctrl and the skip keys).
constexpr uint32_t kTaskSkipBits = 0x50000;

// The frame step (DoFrame) and the held input bits, installed by the game layer. The
// defaults do nothing and report no input, which is what tools and tests want.
struct ScriptFrameHooks {
    std::function<void()> doFrame;
    std::function<uint32_t()> heldInput;
};
void SetScriptFrameHooks(ScriptFrameHooks hooks);
const ScriptFrameHooks& GetScriptFrameHooks();

} // namespace velmor::TextScript
