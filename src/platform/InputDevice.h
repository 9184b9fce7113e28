// The keyboard and mouse device: polled once per frame, it keeps which keys are
// down, which went down or up since the previous poll, and which repeat, in the
// device key numbering of Platform.h (0-255 keyboard, 256-258 mouse buttons).
#pragma once

#include <array>
#include <cstdint>

namespace velmor {

class InputDevice {
public:
    // 264 keys: 259 used, the rest pad the last byte.
    static constexpr int kKeySlots = 264;
    static constexpr double kDefaultRepeatInterval = 1.0 / 60;

    // Clears all state and notes the repeat interval (seconds between repeat steps;
    // zero or less steps on every poll). False when there is no platform to read.
    bool Init(double repeatInterval = kDefaultRepeatInterval);
    // Reads the keyboard and mouse and runs the repeat timing. Without a platform
    // every key counts as up and the mouse as still.
    void Update();
    // After the application is activated again: forgets every key, so that a key
    // released while another program had the focus is not seen as held.
    void Reacquire();

    bool IsDown(int k) const { return Test(current_, k); }
    bool IsPressed(int k) const { return Test(pressed_, k); }
    bool IsReleased(int k) const { return Test(released_, k); }
    bool IsRepeat(int k) const { return Test(repeat_, k); }
    // The cursor in client coordinates (it may lie outside the client area) and the
    // wheel movement of the last poll.
    int32_t MouseX() const { return mouseX_; }
    int32_t MouseY() const { return mouseY_; }
    int32_t Wheel() const { return wheel_; }

private:
    // Bit k is bit (7 - k mod 8) of byte k / 8.
    using KeyBits = std::array<uint8_t, kKeySlots / 8>;

    static bool Test(const KeyBits& bits, int k);
    static void Set(KeyBits& bits, int k, bool on);
    void ClearKeys();
    bool RepeatDue();
    void RepeatStep();

    KeyBits current_{};
    KeyBits pressed_{};
    KeyBits released_{};
    KeyBits repeat_{};
    // Per key: steps until the first repeat, and steps between later repeats.
    std::array<uint8_t, kKeySlots> firstCount_{};
    std::array<uint8_t, kKeySlots> nextCount_{};
    int32_t mouseX_ = 0;
    int32_t mouseY_ = 0;
    int32_t wheel_ = 0;
    double repeatInterval_ = kDefaultRepeatInterval;
    uint64_t lastStep_ = 0;
    bool stepped_ = false; // the first poll always runs a repeat step
};

// The one keyboard-and-mouse device of the process.
InputDevice& GetInputDevice();

} // namespace velmor
