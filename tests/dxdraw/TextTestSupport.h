// What the text tests share: frames that step a fake clock and input and run the task
// levels as the game's frame does, a platform that answers the assertion box with
// Ignore and keeps what it said, and pixel helpers.
#pragma once

#include "../act/FakePlatform.h"
#include "act/ActTask.h"
#include "act/Wait.h"
#include "dxdraw/DxSurface32.h"
#include "dxdraw/MessageEnvironment.h"
#include "misc/InputDevice.h"
#include "misc/InputState.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace velmor::test {

// Answers every assertion with Ignore and keeps its text.
class AssertPlatform : public FakePlatform {
public:
    int MessageBox(std::u16string_view text, std::u16string_view, unsigned) override {
        asserts.emplace_back(text);
        return IDIGNORE;
    }
    std::vector<std::u16string> asserts;
};

// Frames for the text views: each moves the clock by `frameMs`, lets `script` set the
// frame's keys, samples the input record and (with `runLevels`) runs the task levels,
// as the game's frame does. Installs the platform, the task pool and the frame step for
// the life of the object.
class TextFrames {
public:
    TextFrames() {
        s_current = this;
        SetPlatform(&platform);
        GetInputDevice().Init();
        GetInputState() = InputState{};
        StartActPool();
        SetDoFrameHook(&TextFrames::Frame);
    }
    ~TextFrames() {
        SetDoFrameHook(nullptr);
        FreeActLevels();
        SetPlatform(nullptr);
        TextScript::MessageEnvironment::Reset();
        s_current = nullptr;
    }
    TextFrames(const TextFrames&) = delete;
    TextFrames& operator=(const TextFrames&) = delete;

    // Steps `n` frames through the installed frame step.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            GetDoFrameHook()();
        }
    }
    // Holds `key` down from frame `from` to frame `to`.
    void Hold(int key, int from, int to) {
        script = [=](int f, FakePlatform& p) { p.SetKey(key, f >= from && f <= to); };
    }

    AssertPlatform platform;
    std::function<void(int frame, FakePlatform&)> script;
    int frame = 0;
    uint32_t frameMs = 16;
    bool runLevels = true;

private:
    static void Frame() {
        TextFrames& t = *s_current;
        ++t.frame;
        t.platform.ms += t.frameMs;
        if (t.script) {
            t.script(t.frame, t.platform);
        }
        SampleInput(GetInputState());
        if (t.runLevels) {
            RunActLevels(0, -1);
        }
    }
    static inline TextFrames* s_current = nullptr;
};

// A pixel as 0xTTRRGGBB.
inline uint32_t PixelAt(const DxDraw::DxSurface32& s, int32_t x, int32_t y) {
    uint32_t v = 0;
    std::memcpy(&v, s.GetPixelAddress(x, y), 4);
    return v;
}

// Every pixel, top row first, as 0xTTRRGGBB.
inline std::vector<uint32_t> Pixels(const DxDraw::DxSurface32& s) {
    std::vector<uint32_t> out;
    const int32_t h = s.GetHeight() < 0 ? -s.GetHeight() : s.GetHeight();
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < s.GetWidth(); ++x) {
            out.push_back(PixelAt(s, x, y));
        }
    }
    return out;
}

constexpr uint32_t kTransparent = 0xFF000000; // black, fully transparent

} // namespace velmor::test
