#include "act/Wait.h"

#include "misc/Error.h"
#include "misc/InputState.h"
#include "platform/Platform.h"

namespace velmor {

namespace {

// The lines of the task system's errors, in the engine's own numbering.
constexpr int32_t kLineNoFrameStep = 33;

FrameHook g_frameHook = nullptr;
uint64_t g_framesStepped = 0;

void CountedFrame() {
    ++g_framesStepped;
    if (g_frameHook) {
        g_frameHook();
    }
}

uint32_t NowMs() {
    return HasPlatform() ? GetPlatform().Milliseconds() : 0;
}

// Steps frames for one wait and keeps the union of the pressed bits it saw.
class FrameStepper {
public:
    FrameStepper() : m_input(GetInputState()) {}

    void Step() {
        if (!g_frameHook) {
            // Without the frame step no input would ever arrive: fail instead of hanging.
            RaiseError(u"act", kLineNoFrameStep, ExceptionHandleT::kError, nullptr,
                       u"Wait: no frame step installed");
        }
        CountedFrame();
        m_pressed |= m_input.pressed;
        m_stepped = true;
    }
    // Hands the presses of the whole wait on to the caller.
    void Publish() {
        if (m_stepped) {
            m_input.pressed = m_pressed;
        }
    }

    uint32_t Clicked(int mode) const {
        bool byClick = mode == 0 || (mode & kWaitClick);
        return byClick ? m_input.pressed & kClickBits : 0;
    }
    uint32_t Skipping(int mode) const { return (mode & kWaitSkip) ? m_input.held & kSkipBits : 0; }
    bool HeldAny(uint32_t bits) const { return (m_input.held & bits) != 0; }

private:
    InputState& m_input;
    uint32_t m_pressed = 0;
    bool m_stepped = false;
};

// Waits for a click or a held skip key, then (mode bit 0) for the click's release.
int WaitForInput(int mode) {
    FrameStepper frames;
    uint32_t result = 0;
    while (result == 0) {
        frames.Step();
        result = frames.Clicked(mode);
        if (result == 0) {
            result = frames.Skipping(mode);
        }
    }
    if (mode & kWaitClick) {
        while (frames.HeldAny(kClickBits)) {
            frames.Step();
        }
    }
    frames.Publish();
    return static_cast<int>(result);
}

} // namespace

void SetDoFrameHook(FrameHook hook) {
    g_frameHook = hook;
}

FrameHook GetDoFrameHook() {
    return g_frameHook ? CountedFrame : nullptr;
}

uint64_t FramesStepped() {
    return g_framesStepped;
}

int WaitFrames(int count, int mode) {
    if (count == 0) {
        return WaitForInput(mode);
    }
    FrameStepper frames;
    uint32_t result = 0;
    for (int i = 0; i < count && result == 0; ++i) {
        frames.Step();
        // Mode 0 lets a counted wait run to its end.
        result = (mode & kWaitClick) ? frames.Clicked(mode) : 0;
        if (result == 0) {
            result = frames.Skipping(mode);
        }
    }
    frames.Publish();
    return static_cast<int>(result);
}

int WaitTime(int32_t milliseconds, int mode) {
    // A negative time is taken as no time at all, which waits for the player.
    if (milliseconds <= 0) {
        return WaitFrames(0, mode);
    }
    FrameStepper frames;
    uint32_t start = NowMs();
    uint32_t result = 0;
    for (;;) {
        frames.Step();
        result = (mode & kWaitClick) ? frames.Clicked(mode) : 0;
        if (result == 0) {
            result = frames.Skipping(mode);
        }
        if (result != 0 || NowMs() - start >= static_cast<uint32_t>(milliseconds)) {
            break;
        }
    }
    frames.Publish();
    return static_cast<int>(result);
}

int WaitClick() {
    FrameStepper frames;
    uint32_t result = 0;
    while (result == 0) {
        frames.Step();
        result = frames.Clicked(kWaitClick);
    }
    while (frames.HeldAny(kClickBits)) {
        frames.Step();
    }
    frames.Publish();
    // The last loop waits for every key to be let go; its presses are not kept.
    FrameStepper release;
    while (release.HeldAny(~0u)) {
        release.Step();
    }
    return static_cast<int>(result);
}

void StartTimer(uint32_t& timer) {
    timer = NowMs();
}

bool TimerElapsed(uint32_t timer, uint32_t milliseconds) {
    return NowMs() - timer >= milliseconds;
}

} // namespace velmor
