// The keyboard and mouse as the game reads them once a frame, while a window backend's
// events set keys down and up at any time in between. A key pressed and released before
// the game reads the input (a tap on a touch pad, a quick click, a tool's keystroke) still
// counts once: that read sees it held, and the next sees it up.
#pragma once

#include "platform/Platform.h"

#include <array>

namespace velmor {

class InputLatch {
public:
    // Key or button `k` (a device key number) goes down or up; other numbers are ignored.
    void SetDown(int k, bool down);
    // The wheel turned `notches` (positive away from the player); counted until the next read.
    void AddWheel(int notches);
    // The pointer, in client coordinates; it stays where it is until it moves again.
    void SetPointer(int x, int y);
    // Every key and button goes up at once, presses not yet read included: the window lost
    // the focus, and a key released in another program must not stay down here.
    void ReleaseAll();
    // The input as it is now; starts the next read.
    void Read(RawInput& out);

private:
    RawInput m_input;
    // Per key: pressed since the game last read the input, and released since too.
    std::array<bool, key::kCount> m_unread{};
    std::array<bool, key::kCount> m_releaseAfterRead{};
};

} // namespace velmor
