#include "misc/InputDevice.h"

#include "platform/Platform.h"

namespace velmor {

namespace {

// Repeat timing, in repeat steps: the first repeat comes with the first step of a
// held key, the next 16 steps later, then one every 4th step.
constexpr uint8_t kFirstDelay = 16;
constexpr uint8_t kNextDelay = 3;

} // namespace

bool InputDevice::Test(const KeyBits& bits, int k) {
    if (k < 0 || k >= kKeySlots) {
        return false;
    }
    return (bits[k / 8] & (0x80 >> (k % 8))) != 0;
}

void InputDevice::Set(KeyBits& bits, int k, bool on) {
    auto mask = static_cast<uint8_t>(0x80 >> (k % 8));
    bits[k / 8] = static_cast<uint8_t>(on ? bits[k / 8] | mask : bits[k / 8] & ~mask);
}

void InputDevice::ClearKeys() {
    m_current = m_pressed = m_released = m_repeat = KeyBits{};
    m_firstCount.fill(kFirstDelay);
    m_nextCount.fill(0);
    m_mouseX = m_mouseY = m_wheel = 0;
}

bool InputDevice::Init(double repeatInterval) {
    ClearKeys();
    m_repeatInterval = repeatInterval;
    m_stepped = false;
    return HasPlatform();
}

void InputDevice::Reacquire() {
    ClearKeys();
}

void InputDevice::Update() {
    RawInput raw;
    if (HasPlatform()) {
        GetPlatform().ReadInput(raw);
    }
    KeyBits previous = m_current;
    for (int k = 0; k < key::kCount; ++k) {
        Set(m_current, k, raw.down[k]);
    }
    for (size_t i = 0; i < m_current.size(); ++i) {
        m_pressed[i] = static_cast<uint8_t>(m_current[i] & ~previous[i]);
        m_released[i] = static_cast<uint8_t>(previous[i] & ~m_current[i]);
    }
    m_mouseX = raw.mouseX;
    m_mouseY = raw.mouseY;
    m_wheel = raw.wheel;
    if (RepeatDue()) {
        RepeatStep();
    } else {
        m_repeat = KeyBits{};
        // A key's first repeat comes with its press, also between two repeat steps: a
        // key tapped for less than a step still moves a menu's light once. The mouse's
        // buttons keep the steps' timing.
        for (int k = 0; k < kKeySlots; ++k) {
            const bool mouse = k >= key::kMouseLeft && k <= key::kMouseMiddle;
            if (!mouse && Test(m_pressed, k) && m_firstCount[k] == kFirstDelay) {
                Set(m_repeat, k, true);
                m_firstCount[k] = kFirstDelay - 1;
            }
        }
    }
}

bool InputDevice::RepeatDue() {
    if (!HasPlatform()) {
        return true;
    }
    Platform& platform = GetPlatform();
    uint64_t now = platform.Counter();
    uint64_t frequency = platform.CounterFrequency();
    bool due = !m_stepped || frequency == 0 ||
               static_cast<double>(now - m_lastStep) >= m_repeatInterval * frequency;
    if (due) {
        m_lastStep = now;
        m_stepped = true;
    }
    return due;
}

void InputDevice::RepeatStep() {
    for (int k = 0; k < kKeySlots; ++k) {
        bool on = false;
        if (!Test(m_current, k)) {
            m_firstCount[k] = kFirstDelay;
            m_nextCount[k] = 0;
        } else if (m_firstCount[k] == kFirstDelay) {
            on = true;
            m_firstCount[k] = kFirstDelay - 1;
        } else if (m_firstCount[k] > 0) {
            --m_firstCount[k];
        } else if (m_nextCount[k] > 0) {
            --m_nextCount[k];
        } else {
            on = true;
            m_nextCount[k] = kNextDelay;
        }
        Set(m_repeat, k, on);
    }
}

InputDevice& GetInputDevice() {
    static InputDevice device;
    return device;
}

} // namespace velmor
