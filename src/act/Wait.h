// Frame timing: the waits that let time pass by calling DoFrame, and a millisecond
// timer. Each wait ORs the pressed bits of every frame it went through and leaves
// that union in the input record, so that a press during the wait is not lost.
#pragma once

#include <cstdint>

namespace velmor {

// One frame of the whole game. It lives above this layer; the start-up installs it.
using FrameHook = void (*)();
void SetDoFrameHook(FrameHook hook);
// The installed step wrapped so that FramesStepped counts it; none when none is set.
FrameHook GetDoFrameHook();
// Frames stepped through the hook so far, by the waits and by every caller of
// GetDoFrameHook: the script runtime reads it to tell whether a command let one pass.
uint64_t FramesStepped();

// Mode bits of the waits.
constexpr int kWaitClick = 1; // a click ends the wait
constexpr int kWaitSkip = 2;  // a held skip key ends the wait

// count 0: waits until a click (mode 0 or bit 0) or a held skip key (bit 1), then
// with bit 0 for the click's release; returns the bits that ended it. count > 0: up
// to count frames, ended early by the bits of `mode`; 0 when they all passed.
int WaitFrames(int count, int mode);
// Like WaitFrames, but for `milliseconds` on the clock (0: WaitFrames(0, mode)).
int WaitTime(int32_t milliseconds, int mode);
// Waits for a click, its release and then for every key to be let go; returns the
// click bits.
int WaitClick();

void StartTimer(uint32_t& timer);
// True once `milliseconds` have passed since StartTimer, across a wrap of the clock.
bool TimerElapsed(uint32_t timer, uint32_t milliseconds);

} // namespace velmor
