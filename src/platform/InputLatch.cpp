/*
 * Collects key, wheel and pointer events between polls into one RawInput, which Read hands out and
 * then resets.
 */
#include "platform/InputLatch.h"

#include <cstddef>

namespace velmor {

void InputLatch::SetDown(int k, bool down) {
    if (k < 0 || k >= key::kCount) {
        return;
    }
    size_t i = static_cast<size_t>(k);
    if (down) {
        m_input.down[i] = true;
        m_unread[i] = true;
        m_releaseAfterRead[i] = false;
    } else if (m_unread[i]) {
        m_releaseAfterRead[i] = true;
    } else {
        m_input.down[i] = false;
    }
}

void InputLatch::AddWheel(int notches) {
    // Each notch adds 120 units; Read returns the sum and zeroes it.
    m_input.wheel += notches * 120;
}

void InputLatch::SetPointer(int x, int y) {
    m_input.mouseX = x;
    m_input.mouseY = y;
}

void InputLatch::ReleaseAll() {
    m_input.down.fill(false);
    m_unread.fill(false);
    m_releaseAfterRead.fill(false);
}

void InputLatch::Read(RawInput& out) {
    out = m_input;
    m_input.wheel = 0;
    for (size_t k = 0; k < m_input.down.size(); ++k) {
        if (m_releaseAfterRead[k]) {
            m_input.down[k] = false;
        }
    }
    m_unread.fill(false);
    m_releaseAfterRead.fill(false);
}

} // namespace velmor
