// A platform for tests: a clock, counter and input that the test sets by hand.
#pragma once

#include "platform/Platform.h"

namespace velmor::test {

class FakePlatform : public Platform {
public:
    uint32_t ms = 0;
    uint64_t counter = 0;
    uint64_t frequency = 1000;
    RawInput input;
    int boxes = 0;

    uint32_t Milliseconds() override { return ms; }
    uint64_t Counter() override { return counter; }
    uint64_t CounterFrequency() override { return frequency; }
    void PollEvents() override {}
    void ShowFrame() override {}
    bool IsActive() override { return true; }
    void WaitForEvents() override {}
    void ReadInput(RawInput& out) override {
        out = input;
        input.wheel = 0; // wheel movement is reported once
    }
    bool CreateMainWindow(std::u16string_view, int, int, const MenuModel*,
                          const AcceleratorTable*) override {
        return true;
    }
    int InitDisplay(bool, const DriverChooser&) override { return 0; }
    void ReleaseDisplay() override {}
    int RefreshRate() override { return 60; }
    void UploadFrame(const uint8_t*, int, const RECT&) override {}
    bool IsFullScreen() override { return false; }
    void SetFullScreen(bool) override {}
    int MessageBox(std::u16string_view, std::u16string_view, unsigned flags) override {
        ++boxes;
        return DefaultButton(flags);
    }
    int RunDialog(DialogModel&) override { return 2; } // cancelled
    uint64_t FrameNumber() const override { return 0; }

    void SetKey(int k, bool down) { input.down[k] = down; }
};

// Installs a fake platform for the life of a test.
class ScopedFakePlatform {
public:
    ScopedFakePlatform() { SetPlatform(&platform); }
    ~ScopedFakePlatform() { SetPlatform(nullptr); }
    FakePlatform platform;
};

} // namespace velmor::test
