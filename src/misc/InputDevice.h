// The keyboard and mouse device as the game sees it: polled once per frame from the
// platform's raw input, it keeps which keys are down, which went down or up since the
// previous poll, and which repeat by the game's own timing, in the device key numbering
// of Platform.h (0-255 keyboard, 256-258 mouse buttons, then a controller's buttons and stick).
#pragma once

#include "platform/Platform.h"

#include <array>
#include <cstdint>

namespace velmor {

class InputDevice {
public:
    // 280 keys: key::kCount used (the keyboard, the mouse and a controller), the rest pad
    // the last byte.
    static constexpr int kKeySlots = 280;
    static_assert(kKeySlots >= key::kCount && kKeySlots % 8 == 0);
    // Seconds between repeat steps: one step per frame of a 60 Hz display, whatever
    // rate the frames really come at.
    static constexpr double kRepeatInterval = 1.0 / 60;

    // Clears all state and notes the repeat interval (seconds between repeat steps;
    // zero or less steps on every poll). False when there is no platform to read.
    bool Init(double repeatInterval = kRepeatInterval);
    // Reads the keyboard and mouse and runs the repeat timing. Without a platform
    // every key counts as up and the mouse as still.
    void Update();
    // After the application is activated again: forgets every key, so that a key
    // released while another program had the focus is not seen as held.
    void Reacquire();

    bool IsDown(int k) const { return Test(m_current, k); }
    bool IsPressed(int k) const { return Test(m_pressed, k); }
    bool IsReleased(int k) const { return Test(m_released, k); }
    bool IsRepeat(int k) const { return Test(m_repeat, k); }
    // The cursor in client coordinates (it may lie outside the client area) and the
    // wheel movement of the last poll.
    int32_t MouseX() const { return m_mouseX; }
    int32_t MouseY() const { return m_mouseY; }
    int32_t Wheel() const { return m_wheel; }

private:
    // Bit k is bit (7 - k mod 8) of byte k / 8.
    using KeyBits = std::array<uint8_t, kKeySlots / 8>;

    static bool Test(const KeyBits& bits, int k);
    static void Set(KeyBits& bits, int k, bool on);
    void ClearKeys();
    bool RepeatDue();
    void RepeatStep();

    KeyBits m_current{};
    KeyBits m_pressed{};
    KeyBits m_released{};
    KeyBits m_repeat{};
    // Per key: steps until the first repeat, and steps between later repeats.
    std::array<uint8_t, kKeySlots> m_firstCount{};
    std::array<uint8_t, kKeySlots> m_nextCount{};
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    int32_t m_wheel = 0;
    double m_repeatInterval = kRepeatInterval;
    uint64_t m_lastStep = 0;
    bool m_stepped = false; // the first poll always runs a repeat step
};

// The one keyboard-and-mouse device of the process.
InputDevice& GetInputDevice();

} // namespace velmor
