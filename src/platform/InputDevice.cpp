/*
 * Polls the platform's raw input on each Update and turns it into bit sets of held, newly pressed
 * and newly released keys. Key repeat comes from per-key counters stepped at most once per repeat
 * interval. ClearKeys resets all of it, so Init and Reacquire start with every key up.
 */
#include "platform/InputDevice.h"

#include "platform/Platform.h"

namespace velmor {

namespace {

// Repeat timing, in repeat steps: the first repeat comes with the first step of a
// held key, the next 16 steps later, then one every 4th step.
constexpr uint8_t kFirstDelay = 16;
// After the first repeat, firstCount counts from 15 down to 0, so the second repeat comes 16 steps
// later. nextCount then counts from 3 down to 0, giving one repeat in every 4 steps.
constexpr uint8_t kNextDelay = 3;

} // namespace

bool InputDevice::Test(const KeyBits& bits, int k) {
    if (k < 0 || k >= kKeySlots) {
        return false;
    }
    // For example, key 257 is byte 32 with mask 0x80 >> 1 = 0x40.
    return (bits[k / 8] & (0x80 >> (k % 8))) != 0;
}

void InputDevice::Set(KeyBits& bits, int k, bool on) {
    auto mask = static_cast<uint8_t>(0x80 >> (k % 8));
    bits[k / 8] = static_cast<uint8_t>(on ? bits[k / 8] | mask : bits[k / 8] & ~mask);
}

void InputDevice::ClearKeys() {
    current_ = pressed_ = released_ = repeat_ = KeyBits{};
    firstCount_.fill(kFirstDelay);
    nextCount_.fill(0);
    mouseX_ = mouseY_ = wheel_ = 0;
}

bool InputDevice::Init(double repeatInterval) {
    ClearKeys();
    repeatInterval_ = repeatInterval;
    stepped_ = false;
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
    // After ClearKeys the previous bits are all clear, so a key still held shows as pressed on the
    // next Update.
    KeyBits previous = current_;
    for (int k = 0; k < key::kCount; ++k) {
        Set(current_, k, raw.down[k]);
    }
    for (size_t i = 0; i < current_.size(); ++i) {
        pressed_[i] = static_cast<uint8_t>(current_[i] & ~previous[i]);
        released_[i] = static_cast<uint8_t>(previous[i] & ~current_[i]);
    }
    mouseX_ = raw.mouseX;
    mouseY_ = raw.mouseY;
    wheel_ = raw.wheel;
    if (RepeatDue()) {
        RepeatStep();
    } else {
        // A poll that falls between repeat steps reports no repeats, and the counters keep their
        // place.
        repeat_ = KeyBits{};
    }
}

bool InputDevice::RepeatDue() {
    if (!HasPlatform()) {
        return true;
    }
    Platform& platform = GetPlatform();
    uint64_t now = platform.Counter();
    uint64_t frequency = platform.CounterFrequency();
    // 1/60 s at 1,000,000 ticks per second is about 16,667 ticks. lastStep_ becomes now, so a late
    // poll runs one step and never catches up.
    bool due = !stepped_ || frequency == 0 ||
               static_cast<double>(now - lastStep_) >= repeatInterval_ * frequency;
    if (due) {
        lastStep_ = now;
        stepped_ = true;
    }
    return due;
}

void InputDevice::RepeatStep() {
    for (int k = 0; k < kKeySlots; ++k) {
        bool on = false;
        if (!Test(current_, k)) {
            firstCount_[k] = kFirstDelay;
            nextCount_[k] = 0;
        } else if (firstCount_[k] == kFirstDelay) {
            on = true;
            firstCount_[k] = kFirstDelay - 1;
        } else if (firstCount_[k] > 0) {
            --firstCount_[k];
        } else if (nextCount_[k] > 0) {
            --nextCount_[k];
        } else {
            on = true;
            nextCount_[k] = kNextDelay;
        }
        Set(repeat_, k, on);
    }
}

InputDevice& GetInputDevice() {
    static InputDevice device;
    return device;
}

} // namespace velmor
